#pragma once

namespace app {

// The button sound every scene plays through its sePlay, only while "Key_SE_Flag" is on.
void sePlay();

// The background music file started at launch and by the help scene's sound switch.
inline constexpr const char* kMusicFile = "sound/tw029.mp3";
inline constexpr const char* kButtonSoundFile = "sound/button77.mp3";

}  // namespace app
