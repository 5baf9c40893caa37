/*
 * Pins down both UTF conversions: how many U+FFFD each malformed UTF-8 input produces, how
 * unpaired surrogates are replaced on the way to UTF-8, and that well-formed text survives a round
 * trip. Each table is checked row by row, with the row's label printed on a mismatch.
 */
#include <gtest/gtest.h>

#include "common/utf_text.h"

using namespace quillory::common;

namespace {

// One conversion case: a label, the UTF-8 side and the UTF-16 side. Which side is input and which
// is expected output depends on the test.
struct Utf8Case {
    const char* what;
    std::string bytes;
    std::u16string text;
};

}  // namespace

// Each row: how many U+FFFD a malformed input gives is part of the contract, since the
// same remote name must become the same text wherever it is converted.
TEST(Utf16FromUtf8, ReplacesEachMaximalIllFormedPartOnce) {
    // Overlong forms and surrogates give one U+FFFD per byte, because their second byte is already
    // out of range. A truncated sequence gives one for all its bytes.
    const Utf8Case cases[] = {
        {"ascii", "note.txt", u"note.txt"},
        {"two, three and four bytes", "\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80", u"é東😀"},
        {"lowest and highest scalar values", std::string("\x00", 1) + "\xF4\x8F\xBF\xBF",
         std::u16string(1, u'\0') + u"\U0010FFFF"},
        {"a lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"two continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"a three-byte sequence cut after two", "\xE2\x82z", u"\uFFFDz"},
        {"a four-byte sequence cut after three", "\xF0\x9F\x98z", u"\uFFFDz"},
        {"cut at the end of the input", "ab\xE2\x82", u"ab\uFFFD"},
        {"a lead byte followed by a lead byte", "\xE2\xC3\xA9", u"\uFFFDé"},
        {"overlong two-byte lead", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong four-byte form", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"bytes that never start a sequence", "\xF5\xFF", u"\uFFFD\uFFFD"},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(Utf16FromUtf8(c.bytes), c.text) << c.what;
    }
}

TEST(Utf8FromUtf16, PairsSurrogatesAndReplacesUnpairedOnes) {
    // Here bytes is the expected output; each unpaired surrogate becomes the three bytes of
    // U+FFFD.
    const Utf8Case cases[] = {
        {"plain", "Grüße", u"Grüße"},
        {"a pair", "\xF0\x9F\x8E\x99", u"\U0001F399"},
        {"a lone high surrogate", "a\xEF\xBF\xBDz", std::u16string(u"a") + char16_t(0xD83C) + u"z"},
        {"a lone low surrogate at the end", "a\xEF\xBF\xBD",
         std::u16string(u"a") + char16_t(0xDF99)},
        {"a low surrogate before a high one", "\xEF\xBF\xBD\xEF\xBF\xBD",
         std::u16string{char16_t(0xDC00), char16_t(0xD800)}},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(Utf8FromUtf16(c.text), c.bytes) << c.what;
    }
}

TEST(UtfText, WellFormedTextSurvivesTheRoundTrip) {
    const std::u16string text = u"Foto Straße 東京 \U0001F600 \U0010FFFF end";
    // The text holds the highest scalar value and a pair-encoded character, so it exercises both
    // the four-byte and surrogate paths.
    EXPECT_EQ(Utf16FromUtf8(Utf8FromUtf16(text)), text);
}
