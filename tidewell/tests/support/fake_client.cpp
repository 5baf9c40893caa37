/*
 * Records each client callback as one text line in events, so tests can compare the order or count
 * a kind with Count. Stop queries are counted against stopAfterChecks, and onRemoved runs only
 * after its removal line is stored.
 */
#include "support/fake_client.h"

#include <common/utf_text.h>

namespace tidewell::test {

// Builds "KIND ID NAME CREATED", with the name converted to UTF-8.
static std::string Line(const char* kind, std::int64_t id, const char16_t* name,
                        std::int64_t created) {
    return std::string(kind) + " " + std::to_string(id) + " " +
           quillory::common::Utf8FromUtf16(name) + " " + std::to_string(created);
}

int FakeClient::OnFileAdded(std::int64_t id, const char16_t* name, std::int64_t created) {
    events.push_back(Line("added", id, name, created));
    return 0;
}

int FakeClient::Reserved1(std::int64_t id, const char16_t* name, std::int64_t created) {
    events.push_back(Line("reserved", id, name, created));
    return 0;
}

int FakeClient::OnFileRemoved(std::int64_t id) {
    events.push_back("removed " + std::to_string(id));
    if (onRemoved) onRemoved(id);
    return 0;
}

int FakeClient::OnFileReady(std::int64_t id, const char16_t* name, std::int64_t created) {
    events.push_back(Line("ready", id, name, created));
    return 0;
}

int FakeClient::Count(const std::string& kind) const {
    int n = 0;
    for (const std::string& event : events) n += event.starts_with(kind + " ");
    return n;
}

int FakeClient::IsStopRequested() {
    ++checks;
    // With stopAfterChecks 3, checks 1 and 2 answer 0, and the third and every later check answer
    // 1; -1 never asks for a stop.
    return stopAfterChecks >= 0 && checks >= stopAfterChecks ? 1 : 0;
}

}  // namespace tidewell::test
