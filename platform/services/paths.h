#pragma once

// The paths the services answer, relative to their base address.
namespace services::paths {
inline constexpr const char* kDate = "/pomuta/date.php";
inline constexpr const char* kConfig = "/pomuta/config_android_v106.php";
inline constexpr const char* kTalkCount = "/pomuta/talk/talk_max.php";
inline constexpr const char* kTalkSelect = "/pomuta/talk/talk_file_select.php";
inline constexpr const char* kTalkSelectSecond = "/pomuta/talk/talk_file_select2.php";
inline constexpr const char* kWeather = "/data/2.5/weather";
}  // namespace services::paths
