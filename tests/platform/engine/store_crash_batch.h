#pragma once

#include <cstdint>

#include "engine/log.h"
#include "engine/store.h"

// What the crash child writes before its flush number `seq`. The crash test replays the same
// batches on a store in memory to know exactly what the file must hold after the last flush.
inline void writeStoreCrashBatch(engine::Store& store, int32_t seq) {
    store.setInt("Key_Crash_Last", seq);
    store.setInt(engine::stringFormat("Key_Crash_Seq_%d", seq), seq);
    store.setDouble(engine::stringFormat("Key_Crash_Double_%d", seq % 7), seq / 3.0);
    store.setString(engine::stringFormat("Key_Crash_Text_%d", seq % 5),
                    engine::stringFormat("'%d\"; --", seq));
    store.setBool("Key_Crash_Odd", seq % 2 == 1);
    store.setFloat("Key_Crash_Float", static_cast<float>(seq) * 0.1f);
    if (seq % 3 == 0)
        store.remove(engine::stringFormat("Key_Crash_Seq_%d", seq - 10));
}
