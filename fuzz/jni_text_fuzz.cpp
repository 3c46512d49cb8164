// The text conversions between the native side and the Java host: the input's bytes as UTF-8
// turned into a Java string's UTF-16, and its bytes read as UTF-16 units (little-endian pairs)
// turned into UTF-8, each held to a reference decoder written from the table of well-formed
// sequences rather than from the code under test.
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "jni_host/jni_text.h"

namespace {
// The well-formed UTF-8 byte sequences: for each lead byte range, the ranges of the bytes after it.
struct Form {
    unsigned char leadLow, leadHigh;
    int length;
    unsigned char low[3], high[3];
};
constexpr Form kForms[] = {
    {0x00, 0x7F, 1, {}, {}},
    {0xC2, 0xDF, 2, {0x80}, {0xBF}},
    {0xE0, 0xE0, 3, {0xA0, 0x80}, {0xBF, 0xBF}},
    {0xE1, 0xEC, 3, {0x80, 0x80}, {0xBF, 0xBF}},
    {0xED, 0xED, 3, {0x80, 0x80}, {0x9F, 0xBF}},
    {0xEE, 0xEF, 3, {0x80, 0x80}, {0xBF, 0xBF}},
    {0xF0, 0xF0, 4, {0x90, 0x80, 0x80}, {0xBF, 0xBF, 0xBF}},
    {0xF1, 0xF3, 4, {0x80, 0x80, 0x80}, {0xBF, 0xBF, 0xBF}},
    {0xF4, 0xF4, 4, {0x80, 0x80, 0x80}, {0x8F, 0xBF, 0xBF}},
};

// The code points of `s`, each maximal subpart of an ill-formed sequence as one U+FFFD.
std::u32string referenceDecode(std::string_view s, bool& wellFormed) {
    std::u32string out;
    wellFormed = true;
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const Form* form = nullptr;
        for (const Form& f : kForms)
            if (lead >= f.leadLow && lead <= f.leadHigh)
                form = &f;
        if (!form) {
            out.push_back(0xFFFD);
            wellFormed = false;
            ++i;
            continue;
        }
        int taken = 1;
        while (taken < form->length && i + taken < s.size()) {
            const auto b = static_cast<unsigned char>(s[i + taken]);
            if (b < form->low[taken - 1] || b > form->high[taken - 1])
                break;
            ++taken;
        }
        if (taken < form->length) {
            out.push_back(0xFFFD);
            wellFormed = false;
            i += taken;
            continue;
        }
        char32_t cp = form->length == 1 ? lead : lead & (0x7F >> form->length);
        for (int k = 1; k < form->length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += form->length;
    }
    return out;
}

std::u32string codePoints(std::u16string_view units) {
    std::u32string out;
    for (size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
        }
    }
    return out;
}

bool wellFormedUtf16(std::u16string_view units) {
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] >= 0xDC00 && units[i] <= 0xDFFF)
            return false;
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string bytes = fuzz::text(data, size);

    // UTF-8 in: the characters the reference reads, as well-formed UTF-16; well-formed text
    // comes back byte for byte.
    bool wellFormed = false;
    const std::u32string expected = referenceDecode(bytes, wellFormed);
    const std::u16string units = host::jni::utf16FromUtf8(bytes);
    if (!wellFormedUtf16(units) || codePoints(units) != expected)
        __builtin_trap();
    const std::string back = host::jni::utf8FromUtf16(units);
    if (wellFormed && back != bytes)
        __builtin_trap();

    // UTF-16 in: well-formed UTF-8 holding the same characters, unpaired surrogates as U+FFFD.
    std::u16string javaText(size / 2, u'\0');
    for (size_t i = 0; i < javaText.size(); ++i)
        javaText[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::string utf8 = host::jni::utf8FromUtf16(javaText);
    bool utf8WellFormed = false;
    if (referenceDecode(utf8, utf8WellFormed) != codePoints(javaText) || !utf8WellFormed)
        __builtin_trap();
    if (wellFormedUtf16(javaText) && host::jni::utf16FromUtf8(utf8) != javaText)
        __builtin_trap();
    return 0;
}
