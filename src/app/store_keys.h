#pragma once

#include <string>

// The one place where the key-value store's keys are spelled. Every key begins "Key_"; several
// carry the historical misspellings of the shipped schema ("Recored", "Witdh", "Alart"), which
// must stay as they are or existing users lose their data.
namespace app::keys {

// Time card records of one date: year with four digits, month 0-11 (January is 0), day 1-31.
std::string record(int year, int month0, int day);
std::string rosterStart(int year, int month0, int day);
std::string rosterEnd(int year, int month0, int day);
std::string clockout(int year, int month0, int day);
std::string overtime(int year, int month0, int day);

// Record states stored under record().
enum class RecordState : int {
    None = 0,
    ClockedIn = 1,
    ClockedOut = 2,
    DayOff = 3,
};

constexpr int recordNumber(RecordState state) {
    return static_cast<int>(state);
}

// A stored number, kept as it is: a number no version of the app writes stays one.
constexpr RecordState recordStateFromNumber(int number) {
    return static_cast<RecordState>(number);
}

inline constexpr int kRecordNone = recordNumber(RecordState::None);
inline constexpr int kRecordClockedIn = recordNumber(RecordState::ClockedIn);
inline constexpr int kRecordClockedOut = recordNumber(RecordState::ClockedOut);
inline constexpr int kRecordDayOff = recordNumber(RecordState::DayOff);

// Overtime sums in minutes; only ever added to, never recomputed from the dates.
std::string overtimeMonth(int year, int month0);
std::string overtimeYear(int year);
inline constexpr const char* kOvertimeTotal = "Key_Overtime_Total";

// Weekly roster.
inline constexpr const char* kRosterStartHour = "Key_Roster_SAVE_Start_HH";
inline constexpr const char* kRosterStartMinute = "Key_Roster_SAVE_Start_MM";
inline constexpr const char* kRosterEndHour = "Key_Roster_SAVE_End_HH";
inline constexpr const char* kRosterEndMinute = "Key_Roster_SAVE_End_MM";
// weekday 0 (Sunday) to 6.
std::string rosterDay(int weekday);
inline constexpr const char* kRosterAlarm = "Key_Roster_SAVE_Alarm";
inline constexpr const char* kRosterMode = "Key_Roster_MODE";

// Month bookkeeping.
inline constexpr const char* kBaseMonth = "Key_Base_Month";
inline constexpr const char* kPastMonth = "Key_Past_Month";
// (year - 1900) * 12 + month0, with a four-digit year.
int monthIndex(int year, int month0);
// Whole months from the first run's month to the current one, never below 0.
int monthsPast(int currentMonthIndex, int baseMonthIndex);

// Bone points, items and selection.
inline constexpr const char* kPointBone = "Key_Point_Bone";
// look 2-5; look 1 is always owned and has no key of its own.
std::string itemChara(int look);
// weather item 1-5.
std::string itemWeather(int item);
inline constexpr const char* kSettingChara = "Key_Setting_Chara";
inline constexpr const char* kSettingWeather = "Key_Setting_Weather";
inline constexpr const char* kReviewFlag = "Key_Review_Flag";

// Rare days (today's calendar date, not the work day) and the album.
std::string rareFlag(int year, int month0, int day);
std::string rareChara(int year, int month0, int day);
std::string rareWeather(int year, int month0, int day);
std::string scene(int look, int weatherKind, int charaState);

// Weather cache.
inline constexpr const char* kWeatherId = "Key_Weather_ID";
inline constexpr const char* kWeatherIcon = "Key_Weather_Icon";
inline constexpr const char* kWeatherMain = "Key_Weather_Main";
inline constexpr const char* kWeatherLocation = "Key_Weather_Location";
inline constexpr const char* kWindSpeed = "Key_Wind_Speed";
inline constexpr const char* kRecordTime1 = "Key_Record_Time1";

// Talk.
inline constexpr const char* kRecordTime2 = "Key_Record_Time2";
inline constexpr const char* kTalkIntervalTime = "Key_talk_interval_time";

// Remote configuration.
inline constexpr const char* kConfAdOnoff = "Key_Conf_Ad_Onoff";
inline constexpr const char* kConfMoreappsOnoff = "Key_Conf_Moreapps_Onoff";
inline constexpr const char* kConfReviewOnoff = "Key_Conf_Review_Onoff";
inline constexpr const char* kConfRareRatio = "Key_Conf_Rare_Ratio";
inline constexpr const char* kConfWankoStatus = "Key_Conf_Wanko_Status";
inline constexpr const char* kConfWankoFileMax = "Key_Conf_Wanko_File_Max";
inline constexpr const char* kConfWankoRatio = "Key_Conf_Wanko_Ratio";
// look 1-6.
std::string pointAddTalk(int look);
// 1 My Page, 2 screenshot scene, 3 album.
std::string pointRangeTwitter(int n);
// overtime band 1-4.
std::string pointAddClockout(int band);

// Start-up, sound and location flags.
inline constexpr const char* kInitAppFlag = "Key_Init_APP_Flag";
inline constexpr const char* kInitStartUpFlag = "Key_Init_StartUp_Flag";
inline constexpr const char* kInitLocationFlag = "Key_Init_Location_Flag";
inline constexpr const char* kBgmFlag = "Key_BGM_Flag";
inline constexpr const char* kBgmId = "Key_BGM_Id";
inline constexpr const char* kSeFlag = "Key_SE_Flag";

// Display.
inline constexpr const char* kDispWidth = "Key_Disp_Witdh";
inline constexpr const char* kDispHeight = "Key_Disp_Height";

// Record scene.
inline constexpr const char* kRosterAlart = "Key_Roster_Alart";
inline constexpr const char* kTagIf = "Key_Tag_If";

// Defaults that every reader of a key passes. Keys whose readers disagree (the roster times, the
// roster days and alarm, the display size) have none here: each reader names its own.
namespace defaults {
inline constexpr int kRareWeatherMissed = 999;
inline constexpr int kTalkIntervalTime = 3600;
inline constexpr int kSettingChara = 1;
inline constexpr int kSettingWeather = 1;
inline constexpr int kConfAdOnoff = 0;
inline constexpr int kConfMoreappsOnoff = 1;
inline constexpr int kConfReviewOnoff = 1;
inline constexpr int kConfRareRatio = 25;
inline constexpr int kConfWankoStatus = 1;
inline constexpr int kConfWankoFileMax = 1;
inline constexpr int kConfWankoRatio = 50;
inline constexpr const char* kWeatherText = "null";
inline constexpr int kRosterAlart = 10;
inline constexpr int kTagIf = 1;
// Default of pointAddTalk(look), look 1-6; 0 outside that range.
int pointAddTalk(int look);
// Default of pointRangeTwitter(n), n 1-3; 0 outside that range.
int pointRangeTwitter(int n);
// Default of pointAddClockout(band), band 1-4; 0 outside that range.
int pointAddClockout(int band);
}  // namespace defaults

}  // namespace app::keys
