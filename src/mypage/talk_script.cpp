/*
 * Reads a talk document into the lines that a talk shows one by one. Each entry is checked by
 * lineOf and appended in order, and the first bad one discards the whole script.
 */
#include "mypage/talk_script.h"

#include <picojson.h>

#include "mypage/json_number.h"

namespace mypage {

namespace {

TalkScript failure(const std::string& why) {
    TalkScript script;
    script.logLine = "talk document refused: " + why;
    return script;
}

std::optional<TalkConfig> lineOf(const picojson::value& value) {
    if (!value.is<picojson::array>())
        return std::nullopt;
    const auto& items = value.get<picojson::array>();
    // Exactly three items are required, and the size test comes first so that the indexing is in
    // bounds.
    if (items.size() != 3 || !items[1].is<std::string>())
        return std::nullopt;
    const auto type = truncatedInt(items[0]);
    const auto link = truncatedInt(items[2]);
    if (!type || !link)
        return std::nullopt;
    return TalkConfig{*type, items[1].get<std::string>(), *link};
}

TalkScript readTalkScript(const picojson::object& object) {
    const auto talk = object.find("talk");
    if (talk == object.end() || !talk->second.is<picojson::array>())
        return failure("talk is not a list of lines");

    TalkScript script;
    for (const auto& value : talk->second.get<picojson::array>()) {
        // Tested before the entry is parsed, so a malformed 31st entry cannot refuse the script.
        if (script.lines.size() == kTalkMaxLines)
            break;
        const auto line = lineOf(value);
        if (!line)
            return failure("line " + std::to_string(script.lines.size() + 1) +
                           " is not [number, text, link number]");
        script.lines.push_back(*line);
        if (line->typeTalk == kTalkEnd)
            break;
    }
    // A script that ends before it says anything is still a script: the talk ends at once and
    // pays its points.
    script.ok = true;
    return script;
}

}  // namespace

TalkScript parseTalkScript(const std::string& body) {
    return readJsonObject(body, readTalkScript, failure);
}

}  // namespace mypage
