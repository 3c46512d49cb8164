/*
 * Renders the current frame and writes it as a PNG, in two ways. captureScreen accepts a bare file
 * name, writes to the writable directory and reports through the main queue; writeScreenshot takes
 * any path, creates its directories and returns the outcome directly.
 */
#include "engine/capture.h"

#include <filesystem>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/renderer.h"

namespace engine {

namespace {
// Refuses separators, ".." anywhere, so "a..b.png" too, and a NUL, which would cut the name short
// in C file calls.
bool staysInDirectory(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

void report(CaptureCallback callback, bool succeeded, std::string path) {
    if (!callback)
        return;
    // Posted instead of called here, so success and refusal reach the caller by the same route.
    MainQueue::shared().post([callback = std::move(callback), succeeded, path = std::move(path)] {
        callback(succeeded, path);
    });
}
}  // namespace

Capture& Capture::shared() {
    static Capture capture;
    return capture;
}

void Capture::captureScreen(const std::string& fileName, CaptureCallback callback) {
    if (!staysInDirectory(fileName)) {
        log("capture: refused file name \"%s\"", fileName.c_str());
        report(std::move(callback), false, {});
        return;
    }
    // Nothing adds a separator, so writablePath has to end with one.
    const std::string path = Files::shared().writablePath() + fileName;
    const bool ok = Renderer::shared().renderFrame().writePng(path);
    if (!ok)
        log("capture: cannot write %s", path.c_str());
    report(std::move(callback), ok, path);
}

bool writeScreenshot(const std::string& path, const std::function<void(Frame&)>& decorate) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        log("screenshot: no file name");
        return false;
    }
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // The error is not examined: if the directory is missing, the write below fails and reports
    // it.
    if (!parent.empty())
        fs::create_directories(parent, ec);
    Frame frame = Renderer::shared().renderFrame();
    // Runs between rendering and encoding, so its changes appear in the file.
    if (decorate)
        decorate(frame);
    if (frame.writePng(path))
        return true;
    log("screenshot: cannot write %s", path.c_str());
    return false;
}

}  // namespace engine
