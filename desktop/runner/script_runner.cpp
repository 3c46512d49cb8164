/*
 * Carries out a parsed script against an app session and writes failures to the output stream.
 * check() walks the script beforehand for zones and local times that do not exist; run() then sets
 * up the clock and passes the commands one by one to execute(), which chooses a function by the
 * op's group. The Outcome that comes back steers the run: Done goes on, Failed goes on but is
 * remembered, Stop ends it. Much of the state lives in shared engine objects such as the clock,
 * store and director, so a command's effects last for those after it.
 */
#include "runner/script_runner.h"

#include "ads/ad_networks.h"
#include "session/native_views.h"

#include <cstdlib>
#include <filesystem>

#include "engine/capture.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/finders.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/table_view.h"
#include "host/host_activity.h"
#include "runner/dump_format.h"
#include "services/server.h"
#include "session/app_session.h"
#include "session/termination.h"

namespace desktop {
namespace {
// The zone in force until a tz command. check() and run() both start from it, which they must, or
// check() would judge times in another zone than the run uses.
constexpr const char* kDefaultZone = "Asia/Tokyo";

bool zoneExists(const std::string& zone) {
    const char* dir = std::getenv("TZDIR");
    // TZDIR counts when it is set and not empty; otherwise the usual system directory is used.
    const std::filesystem::path base = dir && *dir ? dir : "/usr/share/zoneinfo";
    std::error_code ec;
    // The form with an error code returns false instead of throwing when the file cannot be
    // examined. A directory such as "Asia" is no regular file, so it is not taken for a zone.
    return std::filesystem::is_regular_file(base / zone, ec);
}

// Months are written from 1 but handed to the clock from 0, so January goes in as 0. The result is
// empty when the clock cannot place that local time in its zone, so the zone has to be set first.
std::optional<double> instantOf(const LocalDateTime& t) {
    return engine::Clock::shared().fromLocal(t.year, t.month - 1, t.day, t.hour, t.minute,
                                             t.second);
}

// Null when no scene is running. Tag paths are followed from this node.
engine::Node* mainLayer() {
    auto* scene = engine::Director::shared().runningScene();
    return scene ? scene->mainLayer() : nullptr;
}

}  // namespace

ScriptRunner::ScriptRunner(AppSession& session, std::ostream& out) : session_(session), out_(out) {}

// Executes nothing, but follows the zone through the script, because a now command is judged in
// the zone in force at its own line. The clock is borrowed for this and its zone is put back at
// the end.
std::optional<ParseError> ScriptRunner::check(const Script& script) {
    auto& clock = engine::Clock::shared();
    const std::string saved = clock.timeZone();
    std::string zone = kDefaultZone;
    std::optional<ParseError> problem;
    for (const Command& c : script.commands) {
        if (c.op == Op::Tz) {
            if (!zoneExists(c.text)) {
                problem = ParseError{c.line, "unknown time zone '" + c.text + "'"};
                // Leaves the loop instead of returning, so that the saved zone is restored below;
                // the same holds for the other break.
                break;
            }
            zone = c.text;
        } else if (c.op == Op::Now) {
            clock.setTimeZone(zone);
            if (!instantOf(c.when)) {
                problem = ParseError{c.line, "that local time does not exist in " + zone};
                break;
            }
        }
    }
    clock.setTimeZone(saved);
    return problem;
}

// Returns 0 when no command failed and 1 otherwise. It expects a script that check() has passed.
int ScriptRunner::run(const Script& script) {
    auto& clock = engine::Clock::shared();
    clock.setTimeZone(kDefaultZone);
    clock.setScale(1);
    // Virtual time starts from the clock's present instant, so a script with no now command begins
    // there.
    clock.useVirtualTime(clock.now());
    bool failed = false;
    for (const Command& c : script.commands) {
        // SIGTERM or SIGINT: the run ends here, and the session's owner closes the app cleanly.
        if (Termination::requested())
            break;
        const Outcome outcome = execute(c);
        // A Stop ends the run at once, while a failed command lets the next ones go on, so one run
        // can report several failures.
        if (outcome == Outcome::Stop)
            return 1;
        failed = failed || outcome == Outcome::Failed;
    }
    return failed ? 1 : 0;
}

ScriptRunner::Outcome ScriptRunner::execute(const Command& c) {
    const OpTraits& traits = opTraits(c.op);
    // Both signs of an ended app are tested, and ops whose traits allow it still get through.
    // Being outside the switch, the test covers all groups.
    if ((afterEnd_ || session_.ended()) && !traits.afterEnd)
        return stop(c, "an app that runs", "the app has ended");
    switch (traits.group) {
        case OpGroup::SetUp:
            return setUp(c);
        case OpGroup::Act:
            return act(c);
        case OpGroup::Dump:
            return dump(c);
        case OpGroup::Expect:
            return expect(c);
    }
    return setUp(c);
}

ScriptRunner::Outcome ScriptRunner::fail(const Command& c, const std::string& expected,
                                         const std::string& found) {
    out_ << "FAIL line " << c.line << ": " << expected << ", found " << found << '\n';
    out_.flush();
    return Outcome::Failed;
}

// For trouble that leaves no sound basis for the commands that follow, such as a tap with no
// target. The line looks the same as from fail(); the difference is the outcome.
ScriptRunner::Outcome ScriptRunner::stop(const Command& c, const std::string& expected,
                                         const std::string& found) {
    fail(c, expected, found);
    return Outcome::Stop;
}

// Runs one session frame, so that a command's effect has been processed before the next command
// looks at the app.
void ScriptRunner::settle() {
    session_.frame();
}

// --- setting up

ScriptRunner::Outcome ScriptRunner::setUp(const Command& c) {
    auto& host = host::Host::active();
    // Cases that return are finished as they stand. Those that break go on to the settle() at the
    // end, which lets a running app take in the change.
    switch (c.op) {
        case Op::Tz:
            engine::Clock::shared().setTimeZone(c.text);
            return Outcome::Done;
        case Op::Frame:
            session_.setFrameSize(
                {static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])});
            return Outcome::Done;
        case Op::Launch:
            session_.launch();
            return Outcome::Done;
        case Op::Now: {
            // check() has made sure the time exists.
            engine::Clock::shared().useVirtualTime(instantOf(c.when).value_or(0));
            break;
        }
        case Op::Set: {
            auto& store = engine::Store::shared();
            // The parser has already stored the value under its exact type, so the type held by
            // the variant selects the setter. is_same_v allows no conversions: a float cannot slip
            // into the double setter, and what remains is a string.
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, bool>)
                        store.setBool(c.text, v);
                    else if constexpr (std::is_same_v<V, int32_t>)
                        store.setInt(c.text, v);
                    else if constexpr (std::is_same_v<V, float>)
                        store.setFloat(c.text, v);
                    else if constexpr (std::is_same_v<V, double>)
                        store.setDouble(c.text, v);
                    else
                        store.setString(c.text, v);
                },
                c.storeValue);
            store.flush();
            break;
        }
        case Op::Random:
            // Queued in the order written.
            for (uint32_t v : c.randoms) engine::Random::shared().queue(v);
            break;
        case Op::HostAutoLocation:
            host.setAutoLocation(host::HostActivity::Location{c.text, c.text2});
            break;
        case Op::HostAutoLocationOff:
            host.setAutoLocation(std::nullopt);
            break;
        case Op::HostAutoDensity:
            host.setAutoDensity(static_cast<float>(c.numbers[0]));
            // The ad networks hold a display density of their own, so the host's setting alone
            // would leave the two at odds.
            ads::AdNetworks::shared().setDisplayDensity(static_cast<float>(c.numbers[0]));
            break;
        case Op::HostAutoDensityOff:
            host.setAutoDensity(std::nullopt);
            break;
        default: {
            // What is left in this group belongs to the network and the services. A Stop from
            // there is passed on without running a frame.
            const Outcome o = withServices(c);
            if (o != Outcome::Done)
                return o;
            break;
        }
    }
    // Before the launch there is no running app to react, so no frame is run.
    if (session_.launched())
        settle();
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::withServices(const Command& c) {
    services::Server* server = session_.services();
    // Without embedded services there are no switches to set. Stopping is better than going on
    // with a script whose later lines count on them.
    if (!server)
        return stop(c, "embedded services", "none (both servers were given on the command line)");
    auto& sw = server->switches();
    switch (c.op) {
        case Op::NetworkUp:
            // Starting can fail, and the commands after this one would then run against services
            // that do not answer.
            if (!server->start())
                return stop(c, "the services listening again", "they could not start");
            break;
        case Op::NetworkDown:
            server->stop();
            break;
        case Op::ServiceConfig:
            sw.setConfigField(c.text, c.numbers[0]);
            break;
        case Op::ServiceWeather:
            // The id was limited to 0 to 9999 by the parser, so the cast back to int is exact. The
            // wind stays a double.
            sw.setWeather({static_cast<int>(c.numbers[0]), c.numbers[1], c.text});
            break;
        case Op::ServiceTalkCount:
            sw.setTalkCount(static_cast<int>(c.numbers[0]));
            break;
        case Op::ServiceTalk:
            sw.setTalkDocument(c.text);
            break;
        case Op::ServiceTalkDefault:
            sw.resetTalk();
            break;
        case Op::ServiceFail:
            // The path is known to be served, as the parser tested it.
            sw.failPath(c.text);
            break;
        case Op::ServiceOk:
            sw.okPath(c.text);
            break;
        case Op::ServiceRaw:
            sw.rawPath(c.text, c.text2);
            break;
        default:
            break;
    }
    return Outcome::Done;
}

// --- acting

ScriptRunner::Outcome ScriptRunner::act(const Command& c) {
    auto& director = engine::Director::shared();
    auto& host = host::Host::active();
    switch (c.op) {
        case Op::Advance:
            session_.advance(c.numbers[0]);
            return Outcome::Done;
        case Op::Tap:
            director.tap({static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])});
            settle();
            return Outcome::Done;
        case Op::TapImage:
            return tapImage(c);
        case Op::TapTag:
            return tapTag(c);
        case Op::TapCell:
            return tapCell(c);
        case Op::KeyBack:
            director.key(engine::KeyCode::Back);
            settle();
            return Outcome::Done;
        case Op::Background:
            // The session refuses to enter a state it is already in. That means the script has
            // lost track of the app, so the run stops.
            if (!session_.enterBackground())
                return stop(c, "an app in the foreground", "it is in the background already");
            settle();
            return Outcome::Done;
        case Op::Foreground:
            if (!session_.enterForeground())
                return stop(c, "an app in the background", "it is in the foreground");
            settle();
            return Outcome::Done;
        case Op::Restart:
            // Here a value means refusal and carries the reason; an empty result is the success,
            // unlike the bool calls above.
            if (const auto refused = session_.restart())
                return stop(c, "the app started again", "it refused: " + refused->line);
            // Opens the gate in execute() again for commands that need a running app.
            afterEnd_ = false;
            return Outcome::Done;
        case Op::HostPicker:
            // The answer is given while the arguments are evaluated, so hostAnswer() gets the
            // result and runs its frame afterwards.
            return hostAnswer(
                c,
                host.answerPicker(static_cast<int>(c.numbers[0]), static_cast<int>(c.numbers[1])),
                "time picker");
        case Op::HostPickerCancel:
            return hostAnswer(c, host.cancelPicker(), "time picker");
        case Op::HostLocation:
            return hostAnswer(c, host.answerLocation(c.text, c.text2), "location request");
        case Op::HostLocationCancel:
            return hostAnswer(c, host.cancelLocation(), "location request");
        case Op::HostTweet:
            return hostAnswer(c, host.answerPost(c.flag), "post");
        case Op::HostAuth:
            // Reported without asking for a pending request, so this cannot stop the run as the
            // answers around it can.
            host.reportAuth(c.flag);
            settle();
            return Outcome::Done;
        case Op::HostDensity:
            // Set before the host answers, so the ad networks already have the new density when
            // the app deals with the answer.
            ads::AdNetworks::shared().setDisplayDensity(static_cast<float>(c.numbers[0]));
            return hostAnswer(c, host.answerDensity(static_cast<float>(c.numbers[0])),
                              "density request");
        case Op::HostDensityFail:
            return hostAnswer(c, host.failDensity(), "density request");
        case Op::HostClear:
            host.clearCalls();
            return Outcome::Done;
        case Op::Screenshot:
            // The native views are painted onto the captured frame by the callback, so they appear
            // in the picture too.
            if (!engine::writeScreenshot(c.text,
                                         [](engine::Frame& f) { paintNativeViews(f, false); }))
                return stop(c, "a screenshot written to " + c.text, "it could not be written");
            return Outcome::Done;
        default:
            return Outcome::Done;
    }
}

// Shared end of the host commands that answer a request. With none pending the script is out of
// step with the app, and the run stops.
ScriptRunner::Outcome ScriptRunner::hostAnswer(const Command& c, bool answered,
                                               const char* request) {
    if (!answered)
        return stop(c, std::string("a pending ") + request, "none");
    settle();
    return Outcome::Done;
}

// Needs a node that is not null; what names it in the messages. Hidden nodes and those without
// area are refused, as a tap there would show nothing about the app.
ScriptRunner::Outcome ScriptRunner::tapNodeCentre(const Command& c, engine::Node* node,
                                                  const std::string& what) {
    if (!node->isVisibleInTree())
        return stop(c, what + " to tap", "it is hidden");
    const engine::Rect box = node->worldBoundingBox();
    if (box.empty())
        return stop(c, what + " to tap", "it has no area on the screen");
    // The tap goes to the director as a point, just as "tap X Y" does, and not straight to the
    // node.
    engine::Director::shared().tap(box.center());
    settle();
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::tapImage(const Command& c) {
    const auto items = engine::activeMenuItems(engine::Director::shared().runningScene(), c.text);
    const std::string what = "a visible, enabled menu item showing " + c.text;
    // 0 means the script gave no N. The range test below cannot fail for it, as the list is known
    // to be non-empty.
    const size_t n = static_cast<size_t>(c.numbers[0]);
    if (items.empty())
        return stop(c, what, "none");
    if (n > items.size())
        return stop(c, what + " number " + std::to_string(n),
                    "only " + std::to_string(items.size()));
    // With three matches, no N taps items[2], the last one, while N = 1 taps items[0] and N = 3
    // taps items[2].
    return tapNodeCentre(c, n == 0 ? items.back() : items[n - 1], what);
}

ScriptRunner::Outcome ScriptRunner::tapTag(const Command& c) {
    engine::Node* node = engine::nodeByTags(mainLayer(), c.tags);
    const std::string what = "the node at tag path " + c.text;
    if (!node)
        return stop(c, what, "no such node");
    // A menu stands for its items: the tap goes to the first visible one among its children, not
    // to the centre of the menu itself.
    if (dynamic_cast<engine::Menu*>(node)) {
        engine::Node* first = nullptr;
        for (engine::Node* child : node->children())
            if (dynamic_cast<engine::MenuItem*>(child) && child->isVisible()) {
                first = child;
                break;
            }
        if (!first)
            return stop(c, "a visible item in the menu at tag path " + c.text, "none");
        return tapNodeCentre(c, first, "the first item of the menu at tag path " + c.text);
    }
    // Any node that is not a menu is tapped at its own centre.
    return tapNodeCentre(c, node, what);
}

ScriptRunner::Outcome ScriptRunner::tapCell(const Command& c) {
    const auto tables = engine::visibleTableViews(engine::Director::shared().runningScene());
    if (tables.empty())
        return stop(c, "a visible table view", "none");
    // With several tables visible, the last in the list is used.
    engine::TableView* table = tables.back();
    const int index = static_cast<int>(c.numbers[0]);
    // Indexes count from 0, so a table of 5 cells takes 0 to 4 and index 5 stops the run. This has
    // to come before the table is asked to scroll.
    if (index >= table->numberOfCells())
        return stop(c, "a cell with index " + std::to_string(index),
                    "a table of " + std::to_string(table->numberOfCells()) + " cells");
    // Scrolled first, so that the cell is in view when its position is worked out and tapped.
    table->scrollToCell(index);
    const engine::Rect cell = table->cellRect(index);
    if (cell.empty())
        return stop(c, "cell " + std::to_string(index) + " to tap", "it has no area");
    // The cell's rectangle is in the table's own coordinates, while the director takes world
    // coordinates. Tapping the unconverted centre would hit another place unless the table sat at
    // the origin.
    engine::Director::shared().tap(table->convertToWorldSpace(cell.center()));
    settle();
    return Outcome::Done;
}

// --- dumps

ScriptRunner::Outcome ScriptRunner::dump(const Command& c) {
    // The branches just collect text; it is written and flushed in one place at the end, so a new
    // kind of dump needs nothing but its lines.
    std::vector<std::string> lines;
    switch (c.op) {
        case Op::DumpStore:
            lines = storeLines(engine::Store::shared().entries());
            break;
        case Op::DumpTree:
            lines = treeLines(engine::Director::shared().runningScene());
            break;
        case Op::DumpHost: {
            const auto& host = host::Host::active();
            for (const auto& call : host.calls()) lines.push_back(call.toString());
            using R = host::HostActivity::Request;
            const std::pair<R, const char*> kinds[] = {{R::Picker, "picker"},
                                                       {R::Location, "location"},
                                                       {R::Post, "post"},
                                                       {R::Density, "density"}};
            // Follows the recorded calls. Kinds with nothing pending are left out, so one open
            // picker request adds the single line "pending picker 1".
            for (const auto& [kind, name] : kinds)
                if (const size_t n = host.pendingCount(kind))
                    lines.push_back(engine::stringFormat("pending %s %zu", name, n));
            break;
        }
        // DumpLog comes here, as the other three dump ops have cases of their own.
        default:
            lines = engine::Log::shared().lines();
            break;
    }
    for (const auto& line : lines) out_ << line << '\n';
    out_.flush();
    return Outcome::Done;
}

}  // namespace desktop
