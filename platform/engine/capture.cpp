/*
 * Renders the current frame and writes it as a PNG, either into the writable directory for the app
 * or to a path the caller chooses. captureScreen checks the bare file name, writes atomically,
 * tells Files how it went and reports through the main queue. writeScreenshot does its work
 * directly and returns the result.
 */
#include "engine/capture.h"

#include <filesystem>

#include "engine/context.h"
#include "engine/data_file.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/renderer.h"

namespace engine {

namespace {
// The name is appended to the directory as it stands, so separators are refused. The test for ".."
// is a plain search and also refuses "a..b.png".
bool staysInDirectory(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

void report(CaptureCallback callback, bool succeeded, std::string path) {
    if (!callback)
        return;
    // The callback and path are moved into the posted task because the caller's arguments are gone
    // when it runs.
    MainQueue::shared().post([callback = std::move(callback), succeeded, path = std::move(path)] {
        callback(succeeded, path);
    });
}
}  // namespace

Capture& Capture::shared() {
    return Context::current().capture();
}

void Capture::captureScreen(const std::string& fileName, CaptureCallback callback) {
    if (!staysInDirectory(fileName)) {
        log("capture: refused file name \"%s\"", fileName.c_str());
        report(std::move(callback), false, {});
        return;
    }
    auto& files = Files::shared();
    const std::string path = files.writablePath() + fileName;
    // Written as every file of the data directory: never through a link or onto a FIFO or a
    // folder planted under the name, private to the user, and a failure is told to the user.
    std::string error = "the frame could not be encoded";
    const auto png = Renderer::shared().renderFrame().encodePng();
    // When encoding fails, && skips the write and error keeps the text set above.
    const bool ok = png && writeFileAtomically(path, *png, error);
    if (ok) {
        files.writeSucceeded(path);
    } else {
        log("capture: cannot write %s: %s", path.c_str(), error.c_str());
        files.writeFailed(path, error);
    }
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
    // The error code is ignored here; if the folder could not be made, writePng fails below and
    // that is logged.
    if (!parent.empty())
        fs::create_directories(parent, ec);
    Frame frame = Renderer::shared().renderFrame();
    if (decorate)
        decorate(frame);
    if (frame.writePng(path))
        return true;
    log("screenshot: cannot write %s", path.c_str());
    return false;
}

}  // namespace engine
