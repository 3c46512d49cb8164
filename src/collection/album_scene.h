#pragma once

#include <string>

#include "app/menu_layer.h"
#include "app/scene_frame.h"
#include "bridges/post_gate.h"
#include "bridges/social_delegate.h"
#include "engine/scene.h"

namespace collection {

// Replays one unlocked overtime scene full-screen (backdrop, overlay and the dog in its
// programme) and lets the user tweet it; a successful tweet earns bone points.
class AlbumScene : public engine::Layer, public bridges::SocialDelegate {
  public:
    // Look 1-5, weather 1-5, level 1-3 (the album's scene coordinates).
    static engine::Scene* sceneWithParam(int look, int weather, int level);
    static AlbumScene* createWithParam(int look, int weather, int level);
    std::string className() const override { return "AlbumScene"; }
    bool initWithParam(int look, int weather, int level);
    void onEnter() override;

    void buttonClockoutTwitterCallback(engine::Ref* sender);
    void buttonBackCallback(engine::Ref* sender);

    // The tweet reward and its celebration (album_award.cpp).
    void getPointBone();
    void getPointAnim();

    void onSuccessTwitter() override;
    void onFailTwitter() override;
    void onSuccessAuth() override;
    void onFailAuth() override;

    app::MenuLayer* menuLayer() const { return menuLayer_; }
    int charaType() const { return mCharaType; }
    int getAnimType() const { return animType; }
    const std::string& getCaption() const { return caption; }
    int getAddPoint() const { return addPoint; }

    static constexpr int kBackdropTag = 0;
    static constexpr int kOverlayTag = 1;
    static constexpr int kCharaTag = 2;
    static constexpr int kAwardZ = 5;
    static constexpr int kAwardLabelTag = 3;

  private:
    AlbumScene() = default;

    app::MenuLayer* menuLayer_ = nullptr;
    int mCharaType = 0;
    int animType = 0;
    std::string caption;
    int addPoint = 0;
    bridges::PostGate postGate_;
};

}  // namespace collection
