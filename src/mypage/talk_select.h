#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "mypage/talk_script.h"

// Which script a tap on the paw button starts, and what the finished talk pays.
namespace mypage {

inline constexpr int kTalkGenericWeather = 99;

// The weather a talk is chosen for: generic lines (99) when `random` is even, except that the
// room keeps its own lines since they make sense only indoors.
int talkWeatherKind(int backWeather, uint32_t random);
// The same, drawing from the shared random source only when a draw can change anything.
int drawTalkWeather(int backWeather);

// The points a talk in this look will pay, read when the talk is chosen.
int talkPointsForLook(int look);
// What the finished talk adds: a configured amount outside 0 to 100 is taken for a mistake.
int talkAwardPoints(int addPoint);
inline constexpr int kTalkFallbackPoints = 20;

// The content server's count of scripts for a look and weather (the synchronous request).
std::string talkCountPath(int look, int weather);
// The count reply: a decimal integer of at least 1, blanks around it allowed; nullopt otherwise.
std::optional<int> parseTalkCount(const std::string& reply);

inline constexpr const char* kTalkSelectPath = "/pomuta/talk/talk_file_select.php";
inline constexpr const char* kTalkSelectSecondPath = "/pomuta/talk/talk_file_select2.php";
inline constexpr const char* kTalkSelectTag = "talk_select";

// The configuration's second talk source.
struct WankoSettings {
    int status = 1;   // 0 enables the second source
    int fileMax = 1;  // its number of scripts
    int ratio = 50;   // percent chance of using it
};
WankoSettings readWankoSettings();

// Where the script of a tap comes from.
struct TalkSource {
    enum class Kind { Server, Packaged };
    Kind kind = Kind::Packaged;
    std::string path;  // Server: the POST's path on the content server
    std::string body;  // Server: its form body
    int look = 0;      // Packaged: the script's look and weather
    int weather = 0;
    std::string logLine;  // Packaged: why the server is not asked
};

// Decides the source after the count request; `countReply` is nullopt when that request failed.
// A failed request keeps the chosen weather (99 included); a count or a second-source size that
// cannot be used falls back to the back layer's own weather, never 99. Draws, in this order: the
// script number, the source percentage, the second source's number.
TalkSource chooseTalkSource(int look, int backWeather, int talkWeather,
                            const std::optional<std::string>& countReply,
                            const WankoSettings& settings);

// The number of packaged scripts of a look and weather (99 for generic lines); 0 for a weather
// that has none.
int packagedTalkCount(int look, int weather);
// "talk/talk_%02d_%02d_%02d.json".
std::string packagedTalkFile(int look, int weather, int number);
// Draws a packaged script of the look and weather and reads it; a missing or malformed file is a
// failed script with its log line.
TalkScript loadPackagedTalk(int look, int weather);

}  // namespace mypage
