// What the desktop host keeps in the data directory: the alarm schedule, the outbox of posts and
// the analytics log. A file that cannot be written is logged and the call goes on, as a device
// service that fails would not stop the app.
#include <picojson.h>

#include <filesystem>
#include <fstream>

#include "engine/clock.h"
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

void writeJson(const std::string& path, const picojson::object& object) {
    if (!engine::writeFileAtomically(path, picojson::value(object).serialize() + "\n"))
        engine::log("HostActivity: could not write %s", path.c_str());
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
    std::error_code ec;
    fs::create_directories(outbox, ec);
    // Number 7 becomes "0007/", and numbers above 9999 simply grow longer. The closing slash lets
    // callers append a file name directly.
    const std::string entry = outbox + engine::stringFormat("%04d", nextOutboxNumber(outbox)) + "/";
    // Creates missing parents as well and sets ec anew, so the one check below also covers an
    // outbox folder that could not be made.
    fs::create_directories(entry, ec);
    if (ec) {
        engine::log("HostActivity: could not create %s", entry.c_str());
        return {};
    }

    picojson::object post;
    post["method"] = picojson::value(method);
    post["text"] = picojson::value(text);
    if (method == "tweet")
        post["link"] = picojson::value(link);
    // Keeps the path as the caller gave it, while "image" below names the copy inside the entry,
    // or is null when there is none. The post is written in either case.
    post["source"] = picojson::value(imagePath);
    post["status"] = picojson::value(std::string("pending"));

    const std::string source = engine::Files::shared().fullPath(imagePath);
    if (source.empty()) {
        engine::log("HostActivity: image to post not found: %s", imagePath.c_str());
        post["image"] = picojson::value();
    } else {
        // Keeps the extension, so a source ending in "photo.png" is stored as "image.png".
        const std::string copy = "image" + fs::path(source).extension().string();
        fs::copy_file(source, entry + copy, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            engine::log("HostActivity: could not copy %s to the outbox", source.c_str());
            post["image"] = picojson::value();
        } else {
            post["image"] = picojson::value(copy);
        }
    }
    writeJson(entry + "post.json", post);
    return entry;
}

void HostActivity::markOutboxEntry(const std::string& entry, bool posted) {
    const std::string path = entry + "post.json";
    std::ifstream in(path, std::ios::binary);
    picojson::value doc;
    // An empty error text means success. The object test is still needed, because a file holding
    // just "[]" parses as well.
    const std::string error = in ? engine::parseJson(in, doc) : std::string("missing");
    if (!error.empty() || !doc.is<picojson::object>()) {
        engine::log("HostActivity: outbox entry %s is unreadable", path.c_str());
        return;
    }
    // Starts from the stored object, so that only the status changes and the text, link and image
    // survive.
    picojson::object post = doc.get<picojson::object>();
    post["status"] = picojson::value(std::string(posted ? "posted" : "failed"));
    writeJson(path, post);
}

// Appends one JSON object per line. setup adds nothing beyond the time and the call name.
void HostActivity::appendAnalytics(const std::string& call, const std::vector<Value>& args) {
    picojson::object line;
    line["time"] = picojson::value(engine::Clock::shared().now());
    line["call"] = picojson::value(call);
    // A missing argument, or one that is not a string, becomes an empty text, so the keys of a
    // call are there regardless of its arguments.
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
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << picojson::value(line).serialize() << '\n';
    // Flushing here brings write errors to light before the stream closes. A file that could not
    // be opened fails this test too, as the stream stays in its failed state.
    if (!out.flush())
        engine::log("HostActivity: could not append to %s", path.c_str());
}

}  // namespace host
