/*
 * Plays the button sound unless the stored flag reads false; the default is on.
 */
#include "app/sound.h"

#include "app/store_keys.h"
#include "engine/audio.h"
#include "engine/store.h"

namespace app {

void sePlay() {
    if (engine::Store::shared().getBool(keys::kSeFlag, true))
        engine::AudioEngine::shared().play(kButtonSoundFile, false, 1.0f);
}

}  // namespace app
