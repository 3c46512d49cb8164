#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace host {

// A string the host hands to a native callback. Its characters are read through Env, like a
// Java string's.
struct String {
    const std::string* text = nullptr;
};

// The activity object every native callback receives; natives never look inside.
struct Object {};

// The calling thread's environment as a native callback sees it. Character buffers taken from a
// String belong to the caller until released; outstanding() lets tests see a forgotten release.
class Env {
  public:
    Env() = default;
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    // A NUL-terminated UTF-8 copy of the string (empty for a null string); release it with
    // releaseStringUtfChars.
    const char* stringUtfChars(String string);
    void releaseStringUtfChars(String string, const char* chars);
    size_t outstanding() const { return buffers_.size(); }

  private:
    std::vector<std::unique_ptr<char[]>> buffers_;
};

// The natives the host activity calls back, as the native side exports them. A missing entry
// drops that answer.
struct NativeCallbacks {
    void (*onSuccessPicker)(Env*, Object*, int hour, int minute) = nullptr;
    void (*onCancelPicker)(Env*, Object*) = nullptr;
    void (*onSuccess)(Env*, Object*, String latitude, String longitude) = nullptr;
    void (*onCancel)(Env*, Object*) = nullptr;
    void (*onSuccessTwitter)(Env*, Object*) = nullptr;
    void (*onFailTwitter)(Env*, Object*) = nullptr;
    void (*onSuccessAuth)(Env*, Object*) = nullptr;
    void (*onFailAuth)(Env*, Object*) = nullptr;
    void (*onSuccessDensity)(Env*, Object*, float density) = nullptr;
    void (*onFailDensity)(Env*, Object*) = nullptr;
};

}  // namespace host
