// Base64, form encoding, UTF-8, created times and whole-file reads.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "digest/hmac_sha1.h"
#include "encoding/base64.h"
#include "encoding/url_encoding.h"
#include "encoding/utf8.h"
#include "support/scratch_path.h"
#include "util/created_time.h"
#include "util/read_whole_file.h"

using namespace HarborKestrel;

namespace {

// Both fields are std::string, so cases built with an explicit length keep their embedded zero
// bytes.
struct TextCase {
    std::string input;
    std::string expected;
};

// The 256 byte values 0 through 255, in order.
std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += char(i);
    return bytes;
}

}  // namespace

// Each pair is checked both ways. One leftover input byte yields two characters and "==", and two
// leftover bytes yield three characters and "=".
TEST(Base64, Rfc4648Vectors) {
    const TextCase cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"0", "MA=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.input), c.expected) << c.input;
        EXPECT_EQ(Base64Decode(c.expected), c.input) << c.expected;
    }
}

// The lengths 254, 255 and 256 leave remainders 2, 0 and 1 when divided by 3, so all three padding
// forms are met. substr keeps the last nLength bytes, so every part ends with byte 255.
TEST(Base64, EveryByteValueRoundTripsAtEachLength) {
    const std::string bytes = AllBytes();
    for (std::size_t nLength : {254u, 255u, 256u}) {
        const std::string part = bytes.substr(256 - nLength);
        const std::string strText = Base64Encode(part);
        EXPECT_EQ(strText.size() % 4, 0u);
        EXPECT_EQ(Base64Decode(strText), part) << nLength;
    }
}

// Decoding rule for text the service should never send: characters outside the alphabet
// are skipped, and bits that do not fill a byte are dropped.
TEST(Base64, NonStandardTextDecodesWhatItsValidCharactersCarry) {
    // Tracing "Zg": Z is 25 and g is 32, giving the 12 bits 011001 100000. The first eight make
    // 0x66, 'f', and the last four are dropped. "Zm9=vYg==" gives "foob" because the inner "=" is
    // skipped like any character outside the alphabet rather than ending the text.
    const TextCase cases[] = {
        {"0", ""},                       // a lone character carries 6 bits: nothing
        {"Zg", "f"},                     // padding left out
        {"Zm9vY", "foo"},                // one character past a full group
        {"Zm9v\r\nYmFy", "foobar"},      // line breaks
        {"Zm 9v\tYm Fy", "foobar"},      // blanks
        {"Zm9=vYg==", "foob"},           // "=" inside the text
        {"Zm9v\xff\x80YmFy", "foobar"},  // bytes above ASCII
        {"!!!*", ""},
        {"====", ""},
        {std::string("Zm\0"
                     "9v",
                     5),
         "foo"},  // embedded zero byte
    };
    for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.input), c.expected) << c.input;
}

// Space and the five other whitespace characters each become '+'. Every other byte outside
// letters, digits and - _ . * becomes % with two uppercase hex digits, so '~' and each byte of a
// multibyte UTF-8 character are escaped.
TEST(UrlEncode, KeepsOnlyLettersDigitsAndFourMarks) {
    const TextCase cases[] = {
        {"nonce=12&signature_method=HMAC-SHA1", "nonce%3D12%26signature_method%3DHMAC-SHA1"},
        {"a-b_c.d*e", "a-b_c.d*e"},
        {" \t\n\v\f\r", "++++++"},
        {"=&/+", "%3D%26%2F%2B"},
        {"~!?%", "%7E%21%3F%25"},
        {"\xc3\xa9", "%C3%A9"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.input), c.expected) << c.input;
}

// '+' becomes a space, and each %XX is taken as a code point and written as UTF-8, which is why
// %C3 becomes two bytes. Decimal references &#N; are decoded after unescaping. A reference with no
// digits, no ';' or more than 19 digits stays as text, and "&#&#66;" keeps its first "&#" and
// decodes the second.
TEST(UrlDecode, EscapesPlusesAndCharacterReferences) {
    const TextCase cases[] = {
        {"a+b", "a b"},
        {"a%2Bb", "a+b"},
        {"%C3%A9", "\xc3\x83\xc2\xa9"},  // each escape is a code point of its own
        {"%41bc", "Abc"},
        {"a%4", "a"},  // cut-off escape ends the text
        {"a%", "a"},
        {"a%41%4", "aA"},
        {"a%zzb", "ab"},  // not hex: nothing
        {"%4G", "\x04"},  // leading hex digit counts
        {"a%00b", "ab"},  // code point 0 writes nothing
        {"x&#65;y", "xAy"},
        {"x&#;y", "x&#;y"},
        {"&#65", "&#65"},      // no ";"
        {"&#x41;", "&#x41;"},  // hex references are not decoded
        {"&#233;", "\xc3\xa9"},
        {"&#128512;", "\xf0\x9f\x98\x80"},
        {"a&#2097152;b", "ab"},                                  // beyond four UTF-8 bytes: nothing
        {"a&#1234567890123456789;b", "ab"},                      // 19 digits still a reference
        {"&#12345678901234567890;", "&#12345678901234567890;"},  // 20 digits are not
        {"&#&#66;", "&#B"},
        {"%26%2366%3B", "B"},  // references are looked for after unescaping
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlDecode(c.input), c.expected) << c.input;
}

// Base64 text of all byte values contains '+', '/' and '=', and UrlEncode escapes each. UrlDecode
// must turn %2B back into '+' rather than a space, or Base64Decode would skip it and lose bits.
TEST(UrlDecode, UndoesUrlEncodeOfBase64Text) {
    const std::string strText = Base64Encode(AllBytes());
    EXPECT_EQ(UrlDecode(UrlEncode(strText)), strText);
    EXPECT_EQ(Base64Decode(UrlDecode(UrlEncode(strText))), AllBytes());
}

// Code points up to 0x1FFFFF fit the four-byte form, so 0x1FFFFF gives f7 bf bf bf and anything
// above gives an empty string.
TEST(Utf8FromCodePoint, StandardLayoutUpToFourBytes) {
    struct Case {
        std::uint32_t nCodePoint;
        std::string expected;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7f"},
        {0x80, "\xc2\x80"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x1FFFFF, "\xf7\xbf\xbf\xbf"},
        {0x200000, ""},
        {0xFFFFFFFF, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8FromCodePoint(c.nCodePoint), c.expected) << c.nCodePoint;
    // Checked apart from the table because a Case built from the literal "\0" would hold an empty
    // string; code point 0 must give one zero byte.
    EXPECT_EQ(Utf8FromCodePoint(0), std::string(1, '\0'));
}

// The token request signs UrlEncode(base text) with the application key; the expected
// signature was computed independently with a stock HMAC-SHA1 tool.
TEST(TokenSignature, FixedNonceAndTimestamp) {
    const std::string strBase = "nonce=1000&signature_method=HMAC-SHA1&timestamp=900";
    // The whole base text is escaped, so its '=' and '&' become %3D and %26 before signing.
    const std::string strMessage = UrlEncode(strBase);
    EXPECT_EQ(strMessage, "nonce%3D1000%26signature_method%3DHMAC-SHA1%26timestamp%3D900");
    const CSha1::Digest digest = HmacSha1(strMessage, "7C1E5B9A0D3F4E6A8B2C9D1E0F7A6B5C");
    // The digest bytes are viewed with an explicit length, so zero bytes inside them are encoded.
    // The 20 bytes yield Base64 ending in '=', which UrlEncode turns into %3D.
    const std::string strSignature = UrlEncode(Base64Encode(
        std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size())));
    EXPECT_EQ(strSignature, "VPItf7I6Ev1vdT6dXw6YhbQ5ok0%3D");
}

TEST(TokenSignature, DigestWithZeroBytesIsEncodedWhole) {
    // Read as a C string these nineteen zero bytes and one 0x01 would be empty. Twenty bytes make
    // six full groups plus two bytes, hence 27 characters and one '='.
    std::string digest(20, '\0');
    digest[19] = '\x01';
    const std::string strText = Base64Encode(digest);
    EXPECT_EQ(strText, "AAAAAAAAAAAAAAAAAAAAAAAAAAE=");
    EXPECT_EQ(UrlEncode(strText), "AAAAAAAAAAAAAAAAAAAAAAAAAAE%3D");
}

// ParseCreatedTime reads local time, so each test runs in a known zone. SetUp saves TZ and
// switches to UTC; TearDown puts back the old value, or removes TZ if it was unset. tzset makes
// the C library reread TZ after each change.
class CreatedTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* pszOld = std::getenv("TZ");
        // Kept apart from the saved text so that an unset TZ is restored as unset, not as an empty
        // value.
        m_bHadTz = pszOld != nullptr;
        if (m_bHadTz) m_strOldTz = pszOld;
        SetZone("UTC");
    }
    void TearDown() override {
        if (m_bHadTz) {
            setenv("TZ", m_strOldTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void SetZone(const char* pszZone) {
        setenv("TZ", pszZone, 1);
        tzset();
    }

    bool m_bHadTz = false;
    std::string m_strOldTz;
};

TEST_F(CreatedTime, AnySeparatorsReadTheSameSixGroups) {
    const std::string texts[] = {
        "2012-10-10 12:30:00",     "2012/10/10T12.30.00",
        "2012-10-10T12:30:00Z",    "x2012y10z10 12h30m00s",
        "2012-10-10 12:30:00.987",  // a seventh group is ignored
    };
    // 1349872200 is 2012-10-10 12:30:00 UTC: 15340 days to 2012 plus 283 days to October 10, times
    // 86400, plus 45000 seconds.
    for (const auto& strText : texts) EXPECT_EQ(ParseCreatedTime(strText), 1349872200) << strText;
}

TEST_F(CreatedTime, ReadAsLocalStandardTimeEvenInSummer) {
    // Central European zone: standard time is UTC+1, summer time UTC+2 in October 2012.
    SetZone("CET-1CEST,M3.5.0,M10.5.0/3");
    // The expected value is one hour before UTC in October as in January, not two, so summer time
    // is not applied.
    EXPECT_EQ(ParseCreatedTime("2012-10-10 12:30:00"), 1349872200 - 3600);
    EXPECT_EQ(ParseCreatedTime("2012-01-10 12:30:00"), 1326198600 - 3600);
}

// Missing month and day read as 1, missing time groups as 0.
TEST_F(CreatedTime, FewerThanSixGroups) {
    const TextCase cases[] = {
        {"2012-10-10 12:30", "2012-10-10 12:30:00"},
        {"2012-10-10", "2012-10-10 00:00:00"},
        {"2012-10", "2012-10-01 00:00:00"},
        {"2012", "2012-01-01 00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCreatedTime(c.input), ParseCreatedTime(c.expected)) << c.input;
    // 1325376000 is 2012-01-01 00:00:00 UTC, 15340 days after 1970.
    EXPECT_EQ(ParseCreatedTime("2012"), 1325376000);
}

TEST_F(CreatedTime, TextWithoutDigitsReadsAllSixAsZero) {
    // Year 0, month 0 and day 0 are set as tm fields. mktime normalizes the out-of-range month and
    // day, so the expected value is computed in the current zone rather than written out.
    std::tm zero{};
    zero.tm_year = -1900;
    zero.tm_mon = -1;
    zero.tm_mday = 0;
    const std::int64_t nExpected = std::mktime(&zero);
    EXPECT_EQ(ParseCreatedTime(""), nExpected);
    EXPECT_EQ(ParseCreatedTime("no digits here"), nExpected);
}

TEST_F(CreatedTime, OnlyTheFirst127CharactersCount) {
    // 109 spaces plus "2012-10-10 12:30:" fill 126 characters, so the '4' is the 127th and the '5'
    // falls outside, leaving seconds 04.
    const std::string strPadding(109, ' ');  // the seconds "45" straddle the 127th character
    EXPECT_EQ(ParseCreatedTime(strPadding + "2012-10-10 12:30:45"),
              ParseCreatedTime("2012-10-10 12:30:04"));
}

TEST_F(CreatedTime, GroupsTooLargeForTheCalendarAreInvalid) {
    // -1 marks text whose groups cannot form a time.
    EXPECT_EQ(ParseCreatedTime("99999999999999999999-10-10 12:30:00"), -1);
    EXPECT_EQ(ParseCreatedTime("2012-10-10 12:30:3000000000"), -1);
}

class WholeFile : public ScratchFolderTest {};

TEST_F(WholeFile, ReadsEveryByteIncludingZeros) {
    // The empty file must replace "previous" with nothing. 70000 zero bytes followed by "end" show
    // that reading goes on past zero bytes to the last byte.
    for (const std::string& bytes : {std::string(), AllBytes(), std::string(70000, '\0') + "end"}) {
        std::string strRead = "previous";
        ASSERT_TRUE(ReadWholeFile(Write("f" + std::to_string(bytes.size()), bytes), strRead))
            << bytes.size();
        EXPECT_EQ(strRead, bytes);
    }
}

TEST_F(WholeFile, FailureLeavesTheBufferUntouched) {
    // A missing file and the folder itself must each return false and leave the buffer as it was.
    for (const std::string& strPath : {(m_dir / "missing").string(), m_dir.string()}) {
        std::string strRead = "previous";
        EXPECT_FALSE(ReadWholeFile(strPath, strRead)) << strPath;
        EXPECT_EQ(strRead, "previous");
    }
}
