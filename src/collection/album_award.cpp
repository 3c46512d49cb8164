/*
 * Pays bone points for a successful tweet and celebrates them half a second later. The points are
 * worked out and stored first; addPoint then carries the amount to the delayed animation.
 */
#include "app/bone_award.h"
#include "app/store_keys.h"
#include "collection/album_scene.h"
#include "engine/log.h"
#include "engine/saturating.h"
#include "engine/store.h"

namespace collection {
namespace {
constexpr int kTweetRange = 3;  // the album's range key
constexpr float kCelebrationDelay = 0.5f;
}  // namespace

void AlbumScene::onSuccessTwitter() {
    engine::log("AlbumScene:onSuccessTwitter");
    postGate_.answered();
    getPointBone();
    scheduleOnce([this](float) { getPointAnim(); }, "getPointAnim", kCelebrationDelay);
}

void AlbumScene::getPointBone() {
    auto& store = engine::Store::shared();
    // The range falls back to its default while the store has no value for it.
    const int range = store.getInt(app::keys::pointRangeTwitter(kTweetRange),
                                   app::keys::defaults::pointRangeTwitter(kTweetRange));
    // Kept in a member because getPointAnim runs later and must show the same amount that was
    // stored.
    addPoint = app::tweetReward(range);
    // Stored before the celebration starts, so leaving the scene during it keeps the points.
    store.setInt(app::keys::kPointBone,
                 engine::saturatingAdd(store.getInt(app::keys::kPointBone, 0), addPoint));
    store.flush();
}

void AlbumScene::getPointAnim() {
    app::BoneAwardStyle style;
    style.z = kAwardZ;
    style.labelTag = kAwardLabelTag;
    style.menuLayer = menuLayer_;
    app::playBoneAward(this, addPoint, style);
}

}  // namespace collection
