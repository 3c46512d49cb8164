#pragma once

#include <jni.h>

#include <string>
#include <string_view>
#include <vector>

namespace host::jni {

// Standard UTF-8 to UTF-16. Each maximal ill-formed subsequence (a stray continuation byte, a
// truncated or overlong sequence, an encoded surrogate, anything above U+10FFFF) becomes one
// U+FFFD. NUL bytes are characters like any other.
std::u16string utf16FromUtf8(std::string_view text);
// UTF-16 to standard UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);
// True when the text holds no ill-formed piece, so that it comes back from Java unchanged.
bool isWellFormedUtf8(std::string_view text);
// The text as a Java string made from it holds it, read back as standard UTF-8: well-formed text
// as it is, each ill-formed piece as one U+FFFD.
std::string textAsJavaHoldsIt(std::string_view utf8);

// A Java string with the characters of standard UTF-8 text. NewStringUTF would read modified
// UTF-8, which CheckJNI refuses for any character outside the BMP and which ends at a NUL.
// Null with an exception pending when the VM cannot make it. `wellFormed`, when given, says
// whether the text had no ill-formed piece (and so is what the Java string reads back as).
jstring newString(JNIEnv* env, std::string_view utf8, bool* wellFormed = nullptr);
// The text of a Java string as standard UTF-8, read as UTF-16; empty for null.
std::string stringText(JNIEnv* env, jstring string);
// Appends the texts of a Java String[] (none for null) to `out`, as stringText reads them; false
// with the VM's exception pending when an element cannot be had.
bool appendStringTexts(JNIEnv* env, jobjectArray array, std::vector<std::string>& out);

}  // namespace host::jni
