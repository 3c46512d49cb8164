/*
 * Converts text between standard UTF-8 and the UTF-16 that Java strings hold, replacing what is
 * ill-formed with U+FFFD. One decoder reads each non-ASCII character for both the UTF-8 check and
 * the conversion, so the two agree on what is well-formed. The JNI functions at the end wrap these
 * conversions: they take the caller's JNIEnv, keep no state between calls and leave a failed
 * call's exception pending for the caller.
 */
#include "jni_host/jni_text.h"

namespace host::jni {
namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Expects a code point that is no surrogate and at most U+10FFFF, since neither is checked here;
// utf8FromUtf16 replaces lone surrogates first. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The character that starts at text[i]: its code point, U+FFFD for a maximal ill-formed
// subsequence, and how many bytes it took.
struct Decoded {
    char32_t cp;
    size_t length;
    // Kept apart from cp because the text may hold a genuine, correctly encoded U+FFFD.
    bool wellFormed;
};

// The caller makes sure that i < text.size(). At least one byte is always taken, so the loops that
// step by length move on.
Decoded decodeAt(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return {lead, 1, true};
    // The length of the sequence and the range its second byte must fall in, which rules
    // out overlong forms, surrogates and values above U+10FFFF.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {kReplacement, 1, false};
    }
    // Keeps the lead byte's payload bits: for length 3 the mask is 0xFF >> 4 = 0x0F, so E2 gives
    // 2.
    char32_t cp = lead & (0xFF >> (length + 1));
    size_t taken = 1;
    // E2 82 41 stops at 41 with two bytes taken: one U+FFFD, then the letter A is read by itself.
    // The end of the text stops a sequence in the same way.
    for (; taken < length && i + taken < text.size(); ++taken) {
        const auto b = static_cast<unsigned char>(text[i + taken]);
        const bool ok = taken == 1 ? (b >= low && b <= high) : isContinuation(b);
        if (!ok)
            break;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The valid start of a sequence that stops short is one replacement; the byte that
    // stopped it begins the next character.
    if (taken < length)
        return {kReplacement, taken, false};
    return {cp, length, true};
}

// Writes the UTF-16 units of the text to `out`, which has room for text.size() of them (no
// character takes more units than bytes); returns how many it wrote.
size_t utf16Into(std::string_view text, char16_t* out, bool& wellFormed) {
    wellFormed = true;
    char16_t* at = out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            *at++ = lead;
            ++i;
            continue;
        }
        const Decoded d = decodeAt(text, i);
        wellFormed = wellFormed && d.wellFormed;
        // Above U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which gives
        // D83D and DE00.
        if (d.cp < 0x10000) {
            *at++ = static_cast<char16_t>(d.cp);
        } else {
            *at++ = static_cast<char16_t>(0xD800 + ((d.cp - 0x10000) >> 10));
            *at++ = static_cast<char16_t>(0xDC00 + ((d.cp - 0x10000) & 0x3FF));
        }
        i += d.length;
    }
    return static_cast<size_t>(at - out);
}
}  // namespace

std::u16string utf16FromUtf8(std::string_view text) {
    // Sized for the worst case, one unit per byte, then cut to what was written.
    std::u16string out(text.size(), u'\0');
    bool wellFormed = true;
    out.resize(utf16Into(text, out.data(), wellFormed));
    return out;
}

bool isWellFormedUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const Decoded d = decodeAt(text, i);
        if (!d.wellFormed)
            return false;
        i += d.length;
    }
    return true;
}

std::string textAsJavaHoldsIt(std::string_view utf8) {
    if (isWellFormedUtf8(utf8))
        return std::string(utf8);
    return utf8FromUtf16(utf16FromUtf8(utf8));
}

std::string utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // D83D DE00 joins as 0x10000 + 0xF400 + 0x200 = U+1F600. A high surrogate at the very end
        // has no partner and falls to the replacement below.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // Skips the low half, which would otherwise be read again as unpaired.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        appendUtf8(out, cp);
    }
    return out;
}

jstring newString(JNIEnv* env, std::string_view utf8, bool* wellFormed) {
    static_assert(sizeof(jchar) == sizeof(char16_t));
    // A host call's text is mostly short: its units are made on the stack.
    constexpr size_t kOnStack = 256;
    char16_t onStack[kOnStack];
    std::u16string onHeap;
    char16_t* units = onStack;
    // Bytes bound the units, so a text of exactly 256 bytes still fits the stack buffer.
    if (utf8.size() > kOnStack) {
        onHeap.resize(utf8.size());
        units = onHeap.data();
    }
    bool whole = true;
    const size_t length = utf16Into(utf8, units, whole);
    // Set before the VM is called, so it holds even when the result is null.
    if (wellFormed)
        *wellFormed = whole;
    return env->NewString(reinterpret_cast<const jchar*>(units), static_cast<jsize>(length));
}

std::string stringText(JNIEnv* env, jstring string) {
    if (!string)
        return {};
    const jsize length = env->GetStringLength(string);
    // These characters are not promised to end in a NUL, hence the separate length. On null the
    // result is empty too, but with an exception pending.
    const jchar* chars = env->GetStringChars(string, nullptr);
    if (!chars)
        return {};
    std::string text =
        utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(chars), length));
    // Only after the conversion, which reads straight from chars.
    env->ReleaseStringChars(string, chars);
    return text;
}

bool appendStringTexts(JNIEnv* env, jobjectArray array, std::vector<std::string>& out) {
    const jsize count = array ? env->GetArrayLength(array) : 0;
    for (jsize i = 0; i < count; ++i) {
        auto text = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        // Texts appended before the failure stay in out.
        if (env->ExceptionCheck())
            return false;
        // A null element adds an empty string, so positions still match the array's.
        out.push_back(stringText(env, text));
        // Freed on each turn, or a long array would fill the local reference table.
        env->DeleteLocalRef(text);
    }
    return true;
}

}  // namespace host::jni
