#pragma once

#include <functional>
#include <string>

namespace engine {

class Frame;

using CaptureCallback = std::function<void(bool succeeded, const std::string& fullPath)>;

// Screen capture for sharing: the current frame as a PNG in the writable directory.
class Capture {
  public:
    static Capture& shared();

    // Renders the current frame to `fileName` in the writable directory and reports on a later
    // tick, never inside this call. The name must stay inside that directory: a name with a '/'
    // or a "..", or an empty one, fails. A failure reports false (with the path it tried, or an
    // empty one for a rejected name) and logs one line.
    void captureScreen(const std::string& fileName, CaptureCallback callback);

  private:
    friend class Context;
    Capture() = default;
};

// The current frame as a PNG at `path`, creating missing parent folders (the headless runner's
// screenshot); `decorate` draws what lies above the app's surface, such as native ad views.
// False, with one log line, when it cannot be written.
bool writeScreenshot(const std::string& path, const std::function<void(Frame&)>& decorate = {});

}  // namespace engine
