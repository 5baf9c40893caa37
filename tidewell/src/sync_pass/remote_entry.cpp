#include "sync_pass/remote_entry.h"

#include <vector>

#include <ferrolink/harbor.h>

#include "file_set/sync_file_record.h"
#include "text/utf16.h"

namespace tidewell {

std::optional<std::u16string> ReadPageName(Harbor::IPage& page) {
    std::vector<char16_t> name(kTextCapacity, u'\0');
    unsigned capacity = kTextCapacity;
    if (page.GetName(name.data(), &capacity) != 1) {
        // A name longer than a record holds is still read whole, so that the pass can say
        // which capture it leaves out; a length beyond any name is a broken page.
        if (capacity < kTextCapacity || capacity > (1u << 16)) return std::nullopt;
        name.assign(capacity + 1, u'\0');
        capacity += 1;
        if (page.GetName(name.data(), &capacity) != 1) return std::nullopt;
    }
    return std::u16string(name.data(), BoundedLength(name.data(), name.size()));
}

std::u16string ReadPageTag(Harbor::IPage& page) {
    // Most tags fit a record's field: one read, and a second only for a longer one.
    std::vector<char16_t> buffer(kTextCapacity, u'\0');
    unsigned capacity = kTextCapacity - 1;
    int result = page.GetTag(buffer.data(), &capacity);
    if (result == Harbor::kResultBufferTooSmall) {
        // A length beyond any sensible tag is a broken page, not a reason to allocate.
        if (capacity > (1u << 20)) return {};
        buffer.assign(capacity + 1, u'\0');
        result = page.GetTag(buffer.data(), &capacity);
    }
    if (result != Harbor::kResultOk) return {};
    std::u16string tag(buffer.data(), BoundedLength(buffer.data(), buffer.size()));
    if (tag == u"0") tag.clear();
    return tag;
}

}  // namespace tidewell
