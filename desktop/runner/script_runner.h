#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "runner/script.h"

namespace engine {
class Node;
}

namespace desktop {

class AppSession;

// Runs a parsed script against a session under the virtual clock. Failure lines and dumps go to
// `out`; the exit status follows scripting.md: 0 when every expectation held, 1 when one failed
// or an action could not be done (the script stops at that action).
class ScriptRunner {
  public:
    ScriptRunner(AppSession& session, std::ostream& out);

    // What can only be checked against the system before anything runs: time zones that exist,
    // and `now` times that exist in the zone in force at their line.
    static std::optional<ParseError> check(const Script& script);

    // Starts the virtual clock (at the real time, in Asia/Tokyo) and runs every command.
    int run(const Script& script);

  private:
    enum class Outcome { Done, Failed, Stop };

    Outcome execute(const Command& c);
    Outcome setUp(const Command& c);
    Outcome act(const Command& c);
    Outcome expect(const Command& c);
    Outcome dump(const Command& c);

    Outcome tapImage(const Command& c);
    Outcome tapTag(const Command& c);
    Outcome tapCell(const Command& c);
    Outcome tapNodeCentre(const Command& c, engine::Node* node, const std::string& what);
    Outcome hostAnswer(const Command& c, bool answered, const char* request);
    Outcome withServices(const Command& c);

    Outcome expectStore(const Command& c);
    Outcome expectHost(const Command& c);
    Outcome expectAdBanner(const Command& c);
    Outcome expectNode(const Command& c);

    // One FAIL line: what the command expected, then what was found.
    Outcome fail(const Command& c, const std::string& expected, const std::string& found);
    // An action that could not be done: a FAIL line, and the script stops.
    Outcome stop(const Command& c, const std::string& expected, const std::string& found);
    // The frame that follows an acting command (and a setting-up command after launch).
    void settle();

    AppSession& session_;
    std::ostream& out_;
    // Set by `expect-ended` (and by the app's end) until a restart: only expectations, dumps
    // and `restart` may run then.
    bool afterEnd_ = false;
};

}  // namespace desktop
