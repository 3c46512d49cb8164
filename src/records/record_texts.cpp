/*
 * Turns minute counts into clock and duration texts, and picks the three cell texts of a day from
 * its record state.
 */
#include "records/record_texts.h"

#include "app/store_keys.h"
#include "engine/log.h"

namespace records {

namespace keys = app::keys;

std::string clockText(int minutes) {
    return engine::stringFormat("%02d:%02d", minutes / 60, minutes % 60);
}

std::string durationText(int minutes) {
    if (minutes < 0) {
        // Widened before the sign is turned, because INT_MIN has no positive int counterpart.
        // Minus 65 becomes 65, printed as -1:05; dividing the negative value itself would put a
        // sign on both parts.
        const long long m = -static_cast<long long>(minutes);
        return engine::stringFormat("-%lld:%02lld", m / 60, m % 60);
    }
    return engine::stringFormat("%d:%02d", minutes / 60, minutes % 60);
}

DayTexts rosterDayTexts(keys::RecordState state, int startTime, int clockout, int overTime) {
    switch (state) {
        case keys::RecordState::ClockedIn:
            return {clockText(startTime), kNoFigureText, kNoFigureText};
        case keys::RecordState::ClockedOut:
            return {clockText(startTime), clockText(clockout), durationText(overTime)};
        case keys::RecordState::DayOff:
            return {kDayOffText, kDayOffText, kNoFigureText};
        case keys::RecordState::None:
            break;
    }
    return {};
}

}  // namespace records
