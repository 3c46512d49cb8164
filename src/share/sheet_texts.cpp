#include "share/sheet_texts.h"

#include "app/store_keys.h"
#include "engine/log.h"
#include "records/record_texts.h"

namespace share {

SheetDayTexts sheetDayTexts(app::keys::RecordState state, int endTime, int clockout, int overTime) {
    SheetDayTexts texts;
    // Every state from clock-in on, and any number above them, has its end time shown.
    if (state >= app::keys::RecordState::ClockedIn)
        texts.end = records::clockText(endTime);
    if (state == app::keys::RecordState::ClockedOut) {
        texts.clockout = records::clockText(clockout);
        texts.overtime = records::durationText(overTime);
    }
    return texts;
}

std::string tweetMessage(const std::string& text) {
    return engine::stringFormat("%s \n %s %s %s", text.c_str(), "#ポムタ", "#残業",
                                "#ぼくのポムタ");
}

}  // namespace share
