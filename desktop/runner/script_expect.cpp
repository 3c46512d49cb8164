// The expectations of ScriptRunner: each compares one thing the app shows or keeps.
#include <algorithm>
#include <cmath>

#include "ads/ad_networks.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/finders.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/message_box.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "host/host_activity.h"
#include "runner/dump_format.h"
#include "runner/layout_check.h"
#include "runner/script_runner.h"
#include "session/app_session.h"

namespace desktop {
namespace {
// The text, image, node and layout checks look at this scene even during a transition; ExpectScene
// makes its own choice between the outgoing and the running one.
engine::Scene* runningScene() {
    return engine::Director::shared().runningScene();
}

const char* audioStateName(engine::AudioState s) {
    switch (s) {
        case engine::AudioState::Playing:
            return "playing";
        case engine::AudioState::Paused:
            return "paused";
        case engine::AudioState::None:
            break;
    }
    return "none";
}

bool closeRelative(double a, double b, double tolerance) {
    return a == b || std::fabs(a - b) <= tolerance * std::max(std::fabs(a), std::fabs(b));
}

// Keeps failure lines short: seven labels give the first five as script words, then " and 2 more".
std::string quotedList(const std::vector<engine::Label*>& labels, size_t limit = 5) {
    if (labels.empty())
        return "no visible text";
    std::string out;
    for (size_t i = 0; i < labels.size() && i < limit; ++i)
        out += (i ? ", " : "") + scriptWord(labels[i]->string());
    if (labels.size() > limit)
        out += engine::stringFormat(" and %zu more", labels.size() - limit);
    return out;
}

// The kind has to agree as well as the value: a string argument never matches a number, even when
// it reads the same.
bool argMatches(const HostArg& expected, const host::Value& actual) {
    if (!expected.isNumber) {
        const auto* s = std::get_if<std::string>(&actual);
        return s && *s == expected.text;
    }
    // The int is widened rather than the expected number cut down, so 3.5 does not match 3.
    if (const auto* i = std::get_if<int>(&actual))
        return static_cast<double>(*i) == expected.number;
    // A float cannot hold most decimals exactly: 0.1 is stored as about 0.1000000015, so an exact
    // comparison with the script's double would fail.
    if (const auto* f = std::get_if<float>(&actual))
        return closeRelative(*f, expected.number, 1e-6);
    return false;
}

// Numbers are shown with the text kept in the command, not formatted anew, so the failure line
// shows them as the script has them.
std::string expectedCall(const Command& c) {
    std::string out = c.text;
    for (const auto& a : c.hostArgs)
        out += " " + (a.isNumber ? a.text : host::formatValue(host::Value(a.text)));
    return out;
}
}  // namespace

// Gives Done when the expectation holds, otherwise what fail() returns for the wanted and the
// found text. The longer comparisons have methods of their own.
ScriptRunner::Outcome ScriptRunner::expect(const Command& c) {
    switch (c.op) {
        case Op::ExpectScene: {
            // The incoming scene of a cross-fade counts only once the fade has finished.
            auto& director = engine::Director::shared();
            engine::Scene* scene =
                director.isInTransition() ? director.outgoingScene() : director.runningScene();
            engine::Node* layer = scene ? scene->mainLayer() : nullptr;
            // The name compared below is the main layer's class, not the scene's, so a scene
            // without a main layer is reported like no scene at all.
            if (!layer)
                return fail(c, "scene " + c.text, "no running scene");
            if (layer->className() != c.text)
                return fail(c, "scene " + c.text, layer->className());
            return Outcome::Done;
        }
        case Op::ExpectStore:
            return expectStore(c);
        case Op::ExpectStoreMissing: {
            // A value of any type fails this check; the message names the type that was found.
            const auto type = engine::Store::shared().typeOf(c.text);
            if (type)
                return fail(c, "no value under " + c.text, storeTypeWithArticle(*type) + " value");
            return Outcome::Done;
        }
        case Op::ExpectText:
        case Op::ExpectNoText:
        case Op::ExpectTextContains:
        case Op::ExpectNoTextContains: {
            // Two flags cover the four commands: contains picks substring or whole-text
            // comparison, wanted tells whether a match is success or failure. ExpectNoText, for
            // one, has both false.
            const bool contains =
                c.op == Op::ExpectTextContains || c.op == Op::ExpectNoTextContains;
            const bool wanted = c.op == Op::ExpectText || c.op == Op::ExpectTextContains;
            const auto labels = engine::visibleLabels(runningScene());
            std::vector<engine::Label*> matching;
            for (auto* l : labels)
                if (contains ? l->string().find(c.text) != std::string::npos
                             : l->string() == c.text)
                    matching.push_back(l);
            const std::string what =
                std::string(contains ? "text containing " : "text ") + scriptWord(c.text);
            // A missing text is reported with all visible labels, to show a near miss; an unwanted
            // one with just the labels that matched.
            if (wanted && matching.empty())
                return fail(c, "a visible " + what, quotedList(labels));
            if (!wanted && !matching.empty())
                return fail(c, "no visible " + what, quotedList(matching));
            return Outcome::Done;
        }
        case Op::ExpectImage:
        case Op::ExpectNoImage: {
            const bool shown = engine::showsImage(runningScene(), c.text);
            if (c.op == Op::ExpectImage && !shown)
                return fail(c, "a visible image " + c.text, "none");
            if (c.op == Op::ExpectNoImage && shown)
                return fail(c, "no visible image " + c.text, "one");
            return Outcome::Done;
        }
        case Op::ExpectNode:
            return expectNode(c);
        case Op::ExpectLog:
        case Op::ExpectNoLog: {
            const auto& lines = engine::Log::shared().lines();
            // Searches from the front, so ExpectNoLog reports the first offending line.
            auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.find(c.text) != std::string::npos;
            });
            if (c.op == Op::ExpectLog && it == lines.end())
                return fail(c, "a log line containing " + scriptWord(c.text),
                            engine::stringFormat("none in %zu lines", lines.size()));
            if (c.op == Op::ExpectNoLog && it != lines.end())
                return fail(c, "no log line containing " + scriptWord(c.text), scriptWord(*it));
            return Outcome::Done;
        }
        case Op::ExpectHost:
            return expectHost(c);
        case Op::ExpectHostCount: {
            const size_t n = host::Host::active().callCount(c.text);
            // The count must be exact. numbers[0] is read without a check, so the parser must have
            // stored a count for this command.
            if (n != static_cast<size_t>(c.numbers[0]))
                return fail(c,
                            engine::stringFormat("%.0f calls of %s", c.numbers[0], c.text.c_str()),
                            std::to_string(n));
            return Outcome::Done;
        }
        case Op::ExpectMessagebox:
        case Op::ExpectNoMessagebox: {
            const auto& shown = engine::MessageBox::shared().shown();
            // No box is expected to be shown at all here, whereas ExpectMessagebox looks at the
            // last one in the list and ignores those before it.
            if (c.op == Op::ExpectNoMessagebox) {
                if (!shown.empty())
                    return fail(
                        c, "no message box",
                        scriptWord(shown.back().title) + " " + scriptWord(shown.back().text));
                return Outcome::Done;
            }
            const std::string wanted =
                "message box " + scriptWord(c.text) + " " + scriptWord(c.text2);
            if (shown.empty())
                return fail(c, wanted, "none");
            if (shown.back().title != c.text || shown.back().text != c.text2)
                return fail(c, wanted,
                            scriptWord(shown.back().title) + " " + scriptWord(shown.back().text));
            return Outcome::Done;
        }
        case Op::ExpectAudio: {
            const auto state = engine::AudioEngine::shared().stateOf(c.text);
            if (state != c.audioState)
                return fail(c, c.text + " " + audioStateName(c.audioState), audioStateName(state));
            return Outcome::Done;
        }
        case Op::ExpectAdCount: {
            const int n = ads::AdNetworks::shared().count(c.adKind);
            if (n != static_cast<int>(c.numbers[0]))
                return fail(c,
                            engine::stringFormat("%.0f %s requests", c.numbers[0], c.text.c_str()),
                            std::to_string(n));
            return Outcome::Done;
        }
        case Op::ExpectAdBanner:
            return expectAdBanner(c);
        case Op::ExpectLayout: {
            // Every text on the screen readable: inside the visible area, none over another.
            const auto& director = engine::Director::shared();
            const engine::Vec2 o = director.visibleOrigin();
            const engine::Size size = director.visibleSize();
            // layoutFaults allows half a unit of slack at the edges, so a label starting 0.3 units
            // left of the visible origin still passes.
            const auto faults = layoutFaults(runningScene(), {o.x, o.y, size.width, size.height});
            if (faults.empty())
                return Outcome::Done;
            std::string found;
            // All faults are joined into one failure, so a single run shows every text that needs
            // attention.
            for (const auto& f : faults) found += (found.empty() ? "" : "; ") + f;
            return fail(c, "no text out of the visible area or over another", found);
        }
        case Op::ExpectEnded:
            // Set before the test, so the flag is up whether or not the app has ended.
            afterEnd_ = true;
            if (!session_.ended())
                return fail(c, "the app ended", "it still runs");
            return Outcome::Done;
        default:
            return Outcome::Done;
    }
}

// Checks in the order missing, wrong type, wrong value, so each failure line names the first thing
// that differs.
ScriptRunner::Outcome ScriptRunner::expectStore(const Command& c) {
    using T = engine::Store::Type;
    auto& store = engine::Store::shared();
    // Has the KEY TYPE VALUE shape of a `dump store` line, with strings as script words.
    const std::string wanted =
        c.text + " " + storeTypeName(c.storeType) + " " +
        (c.storeType == T::Text ? scriptWord(std::get<std::string>(c.storeValue))
                                : engine::Store::valueText(c.storeValue));
    const auto type = store.typeOf(c.text);
    if (!type)
        return fail(c, wanted, "no value");
    std::string stored;
    // Fetches the printed form for the failure lines only; the comparison below uses the typed
    // getters. The key was found above, so an entry is expected here.
    for (const auto& e : store.entries())
        if (e.key == c.text)
            stored = e.type == T::Text ? scriptWord(e.value) : e.value;
    // Has to come before the switch: an int 1 does not satisfy an expected float 1, and each
    // getter is then asked only for the type that is stored, so its default does not stand in for
    // a value.
    if (*type != c.storeType)
        return fail(c, wanted, storeTypeWithArticle(*type) + " " + stored);
    bool same = false;
    // Each std::get relies on the parser having filled storeValue with the alternative that
    // storeType names; a mismatch would throw.
    switch (c.storeType) {
        case T::Bool:
            same = store.getBool(c.text, false) == std::get<bool>(c.storeValue);
            break;
        case T::Int:
            same = store.getInt(c.text, 0) == std::get<int32_t>(c.storeValue);
            break;
        case T::Float:
            // Floats get a wider tolerance than doubles, 1e-6 against 1e-9, because they carry
            // only about seven significant digits.
            same = closeRelative(store.getFloat(c.text, 0), std::get<float>(c.storeValue), 1e-6);
            break;
        case T::Double:
            same = closeRelative(store.getDouble(c.text, 0), std::get<double>(c.storeValue), 1e-9);
            break;
        case T::Text:
            same = store.getString(c.text, "") == std::get<std::string>(c.storeValue);
            break;
    }
    return same ? Outcome::Done : fail(c, wanted, stored);
}

// Follows the tags from the main layer and sorts the result into missing, hidden or visible, so a
// node that does not exist is not taken for a hidden one.
ScriptRunner::Outcome ScriptRunner::expectNode(const Command& c) {
    engine::Node* layer = runningScene() ? runningScene()->mainLayer() : nullptr;
    engine::Node* node = engine::nodeByTags(layer, c.tags);
    const char* wanted = c.nodeState == NodeState::Visible  ? "visible"
                         : c.nodeState == NodeState::Hidden ? "hidden"
                                                            : "missing";
    const char* found = !node ? "missing" : node->isVisibleInTree() ? "visible" : "hidden";
    // One side is made a std::string because comparing two char pointers would compare addresses,
    // not words. The class name in the message helps to tell when the tags led to a different node
    // than intended.
    if (std::string(wanted) != found)
        return fail(c, "node " + c.text + " " + wanted,
                    node ? std::string(found) + " (" + node->className() + ")" : found);
    return Outcome::Done;
}

// Looks at the latest call of that method alone; an earlier call with the right arguments does not
// count.
ScriptRunner::Outcome ScriptRunner::expectHost(const Command& c) {
    const host::Call* call = host::Host::active().lastCall(c.text);
    const std::string wanted = "last call " + expectedCall(c);
    if (!call)
        return fail(c, wanted, "no call of " + c.text);
    // The counts are compared first, which keeps args[i] in range: two expected arguments against
    // a call with one fail before the loop reads anything.
    bool same = call->args.size() == c.hostArgs.size();
    for (size_t i = 0; same && i < c.hostArgs.size(); ++i)
        same = argMatches(c.hostArgs[i], call->args[i]);
    return same ? Outcome::Done : fail(c, wanted, call->toString());
}

// Compares the most recent banner request with the wanted position, each axis on its own.
ScriptRunner::Outcome ScriptRunner::expectAdBanner(const Command& c) {
    const ads::AdRequest* banner = ads::AdNetworks::shared().last(ads::AdKind::Banner);
    const auto word = [](const std::optional<double>& v) {
        return v ? engine::stringFormat("%.2f", *v) : std::string("*");
    };
    const std::string wanted = "a banner at (" + word(c.bannerX) + ", " + word(c.bannerY) + ")";
    // Comes before the position test, so `*` for both coordinates still requires that a banner was
    // opened.
    if (!banner)
        return fail(c, wanted, "no banner opened");
    // A hair over 0.01: the banner's position is a float.
    const auto near = [](const std::optional<double>& want, float got) {
        // The tolerance is absolute, unlike closeRelative, so it also works around 0: a wanted 0
        // accepts 0.005 but not 0.02. It fits the two decimals that the failure line prints.
        return !want || std::fabs(*want - got) <= 0.01 + 1e-6;
    };
    if (!near(c.bannerX, banner->x) || !near(c.bannerY, banner->y))
        return fail(c, wanted, engine::stringFormat("(%.2f, %.2f)", banner->x, banner->y));
    return Outcome::Done;
}

}  // namespace desktop
