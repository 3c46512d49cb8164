#include "jni_host/jni_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::jni::isWellFormedUtf8;
using host::jni::textAsJavaHoldsIt;
using host::jni::utf16FromUtf8;
using host::jni::utf8FromUtf16;

namespace {
struct Utf8Case {
    std::string utf8;
    std::u16string utf16;
};

const std::vector<Utf8Case>& utf8Cases() {
    static const std::vector<Utf8Case> cases = {
        {"", u""},
        {"35.681200", u"35.681200"},
        {"今日もお疲れさま", u"今日もお疲れさま"},
        {"ポムタ\xF0\x9F\x90\xB6", u"ポムタ\U0001F436"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xEF\xBF\xBD", u"\uFFFD"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        // A stray continuation byte, a lead byte that can never start a character.
        {"a\x80z", u"a\uFFFDz"},
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
        // A sequence cut short, at the end and before an ASCII character.
        {"\xE3\x81", u"\uFFFD"},
        {"\xE3\x81z", u"\uFFFDz"},
        {"\xF0\x9F\x90", u"\uFFFD"},
        // Overlong forms, an encoded surrogate, a value above U+10FFFF: each byte on its own.
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    return cases;
}
}  // namespace

TEST(JniText, Utf8BecomesUtf16WithOneReplacementPerIllFormedPiece) {
    for (const auto& c : utf8Cases()) EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
}

TEST(JniText, TheTextJavaHoldsIsKnownWithoutAskingJava) {
    // The host's record is made from what the native side sent: it has to match what a Java
    // string made from it reads back as, ill-formed pieces and all.
    for (const auto& c : utf8Cases()) {
        const std::string back = utf8FromUtf16(c.utf16);
        EXPECT_EQ(textAsJavaHoldsIt(c.utf8), back) << c.utf8;
        EXPECT_EQ(isWellFormedUtf8(c.utf8), back == c.utf8) << c.utf8;
    }
}

TEST(JniText, Utf16BecomesStandardUtf8AndUnpairedSurrogatesAreReplaced) {
    EXPECT_EQ(utf8FromUtf16(u"骨ポイント\U0001F436"), "骨ポイント\xF0\x9F\x90\xB6");
    EXPECT_EQ(utf8FromUtf16(std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(utf8FromUtf16(std::u16string{u'a', 0xD83D}), "a\xEF\xBF\xBD");
    EXPECT_EQ(utf8FromUtf16(std::u16string{0xDC36, u'z'}), "\xEF\xBF\xBDz");
    EXPECT_EQ(utf8FromUtf16(std::u16string{0xD83D, 0xD83D, 0xDC36}),
              "\xEF\xBF\xBD\xF0\x9F\x90\xB6");
    // Any well-formed text goes there and back unchanged.
    const std::string text = "出勤 09:00 〜 退勤 18:00 🐶🦴 #ポムタ";
    EXPECT_EQ(utf8FromUtf16(utf16FromUtf8(text)), text);
}
