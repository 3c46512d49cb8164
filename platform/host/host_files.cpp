// What the desktop host keeps in the data directory: the alarm schedule, the outbox of posts and
// the analytics log. A file that cannot be written is logged, told to the session (which tells
// the user) and the call goes on, as a device service that fails would not stop the app. Nothing
// is followed or opened that is not the app's own: a link, a FIFO or a folder in the place of one
// of these files is refused as a failed write.
#include <picojson.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/clock.h"
#include "engine/data_file.h"
#include "engine/files.h"
#include "engine/json_read.h"
#include "engine/log.h"
#include "host/host_activity.h"

namespace host {
namespace fs = std::filesystem;

namespace {
picojson::value number(int v) {
    // picojson holds numbers as double, which represents every 32-bit int exactly.
    return picojson::value(static_cast<double>(v));
}

// A post's picture is a screenshot at most; anything far larger is not one.
constexpr size_t kMaxImageBytes = 64u << 20;
// post.json holds a post's text and a few names.
constexpr size_t kMaxPostBytes = 1u << 20;

bool told(const std::string& path, bool ok, const std::string& error) {
    auto& files = engine::Files::shared();
    if (ok) {
        files.writeSucceeded(path);
        return true;
    }
    engine::log("HostActivity: %s", error.c_str());
    files.writeFailed(path, error);
    return false;
}

bool writeJson(const std::string& path, const picojson::object& object) {
    std::string error;
    return told(
        path, engine::writeFileAtomically(path, picojson::value(object).serialize() + "\n", error),
        error);
}

// The outbox, made 0700 when missing; a link in its place is not followed.
bool makeOutbox(const std::string& dir, std::string& error) {
    const std::string kind = engine::dataFileKind(dir);
    if (!kind.empty() && kind != "a folder") {
        error = dir + " is " + kind + ", not a folder";
        return false;
    }
    bool tightened = false;
    return engine::makePrivateFolder(dir, tightened, error);
}

// The next free number among the outbox's entries, so a later process never overwrites one.
int nextOutboxNumber(const std::string& outbox) {
    // An empty or unreadable folder leaves this at 0, so numbering starts at 1. Gaps are not
    // refilled: entries 0001 and 0003 give 4.
    int highest = 0;
    std::error_code ec;
    for (fs::directory_iterator it(outbox, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Names with anything but digits are not entries, and std::stoi would throw on one that
        // has no leading number.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Nine digits reach 999999999, which fits an int; ten could pass 2147483647 and make
        // std::stoi throw.
        if (name.size() > 9)
            continue;
        highest = std::max(highest, std::stoi(name));
    }
    return highest + 1;
}
}  // namespace

std::string HostActivity::alarmPath() {
    return engine::Files::shared().writablePath() + "alarm.json";
}

std::string HostActivity::outboxPath() {
    return engine::Files::shared().writablePath() + "outbox/";
}

std::string HostActivity::analyticsPath() {
    return engine::Files::shared().writablePath() + "analytics.log";
}

void HostActivity::writeAlarm(const std::vector<Value>& args) {
    // Names pair with the arguments by position. A missing argument, or one that is not an int,
    // leaves its key out of the file.
    static constexpr const char* kNames[] = {"recorded", "dayMask",   "startHour", "startMinute",
                                             "endHour",  "endMinute", "flag"};
    picojson::object alarm;
    alarm["scheduled"] = picojson::value(true);
    for (size_t i = 0; i < std::size(kNames) && i < args.size(); ++i)
        if (const int* v = std::get_if<int>(&args[i]))
            alarm[kNames[i]] = number(*v);
    writeJson(alarmPath(), alarm);
}

void HostActivity::writeNoAlarm() {
    // The whole file is replaced, so the times of an earlier alarm are gone, not just switched
    // off.
    picojson::object alarm;
    alarm["scheduled"] = picojson::value(false);
    writeJson(alarmPath(), alarm);
}

std::string HostActivity::writeOutboxEntry(const std::string& method, const std::string& text,
                                           const std::string& imagePath, const std::string& link) {
    const std::string outbox = outboxPath();
    const std::string folder = outbox.substr(0, outbox.size() - 1);
    std::string error;
    if (!makeOutbox(folder, error)) {
        told(folder, false, error);
        return {};
    }
    // A new folder of its own: a number taken meanwhile, or planted, is never written into.
    const std::string name = outbox + engine::stringFormat("%04d", nextOutboxNumber(outbox));
    if (::mkdir(name.c_str(), 0700) != 0) {
        told(folder, false, "cannot create the folder " + name + " (" + std::strerror(errno) + ")");
        return {};
    }
    told(folder, true, {});
    const std::string entry = name + "/";

    picojson::object post;
    post["method"] = picojson::value(method);
    post["text"] = picojson::value(text);
    if (method == "tweet")
        post["link"] = picojson::value(link);
    post["source"] = picojson::value(imagePath);
    post["status"] = picojson::value(std::string("pending"));

    auto& files = engine::Files::shared();
    const std::string source = files.fullPath(imagePath);
    // A picture of the data directory (a screenshot the app took) is read as its own files are.
    const std::string& data = files.writablePath();
    std::optional<std::string> bytes;
    if (source.compare(0, data.size(), data) == 0) {
        bytes = engine::readDataFile(source, kMaxImageBytes, error);
    } else if (!source.empty()) {
        if (auto read = files.readBytes(source))
            bytes = std::string(read->begin(), read->end());
    }
    if (source.empty()) {
        engine::log("HostActivity: image to post not found: %s", imagePath.c_str());
        post["image"] = picojson::value();
    } else if (!bytes) {
        engine::log("HostActivity: could not copy %s to the outbox%s%s", source.c_str(),
                    error.empty() ? "" : ": ", error.c_str());
        post["image"] = picojson::value();
    } else {
        const std::string copy = "image" + fs::path(source).extension().string();
        if (told(entry + copy, engine::writeFileAtomically(entry + copy, *bytes, error), error))
            post["image"] = picojson::value(copy);
        else
            post["image"] = picojson::value();
    }
    writeJson(entry + "post.json", post);
    return entry;
}

void HostActivity::markOutboxEntry(const std::string& entry, bool posted) {
    const std::string path = entry + "post.json";
    std::string error;
    const auto text = engine::readDataFile(path, kMaxPostBytes, error);
    picojson::value doc;
    if (!text || !engine::parseJson(*text, doc).empty() || !doc.is<picojson::object>()) {
        engine::log("HostActivity: outbox entry %s is unreadable%s%s", path.c_str(),
                    error.empty() ? "" : ": ", error.c_str());
        return;
    }
    picojson::object post = doc.get<picojson::object>();
    post["status"] = picojson::value(std::string(posted ? "posted" : "failed"));
    writeJson(path, post);
}

void HostActivity::appendAnalytics(const std::string& call, const std::vector<Value>& args) {
    picojson::object line;
    line["time"] = picojson::value(engine::Clock::shared().now());
    line["call"] = picojson::value(call);
    const auto text = [&args](size_t i) {
        const auto* s = i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
        return picojson::value(s ? *s : std::string());
    };
    if (call == "sendScreen") {
        line["screen"] = text(0);
    } else if (call == "sendEvent") {
        line["category"] = text(0);
        line["action"] = text(1);
        line["label"] = text(2);
        const int* value = args.size() > 3 ? std::get_if<int>(&args[3]) : nullptr;
        line["value"] = number(value ? *value : 0);
    }
    const std::string path = analyticsPath();
    std::string error;
    told(path, engine::appendDataFile(path, picojson::value(line).serialize() + "\n", error),
         error);
}

}  // namespace host
