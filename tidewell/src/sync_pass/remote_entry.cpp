#include "sync_pass/remote_entry.h"

#include <vector>

#include <ferrolink/harbor.h>

#include "file_set/sync_file_record.h"
#include "text/utf16.h"

namespace tidewell {

std::optional<std::u16string> ReadPageName(Harbor::IPage& page) {
    // Read for every listed entry at every pass: a name that fits a record needs no allocation
    // beyond the result.
    char16_t field[kTextCapacity] = {};
    unsigned capacity = kTextCapacity;
    if (page.GetName(field, &capacity) == 1)
        return std::u16string(field, BoundedLength(field, kTextCapacity));
    // A longer name is still read whole, so that the pass can give it a shortened local name;
    // a length beyond any name is a broken page.
    if (capacity < kTextCapacity || capacity > (1u << 16)) return std::nullopt;
    std::vector<char16_t> name(capacity + 1, u'\0');
    capacity += 1;
    if (page.GetName(name.data(), &capacity) != 1) return std::nullopt;
    return std::u16string(name.data(), BoundedLength(name.data(), name.size()));
}

std::u16string ReadPageTag(Harbor::IPage& page) {
    // Most tags fit a record's field: one read, and a second only for a longer one.
    char16_t field[kTextCapacity] = {};
    unsigned capacity = kTextCapacity - 1;
    int result = page.GetTag(field, &capacity);
    std::u16string tag;
    if (result == Harbor::kResultBufferTooSmall) {
        // A length beyond any sensible tag is a broken page, not a reason to allocate.
        if (capacity > (1u << 20)) return {};
        std::vector<char16_t> buffer(capacity + 1, u'\0');
        result = page.GetTag(buffer.data(), &capacity);
        tag.assign(buffer.data(), BoundedLength(buffer.data(), buffer.size()));
    } else {
        tag.assign(field, BoundedLength(field, kTextCapacity));
    }
    if (result != Harbor::kResultOk) return {};
    if (tag == u"0") tag.clear();
    return tag;
}

}  // namespace tidewell
