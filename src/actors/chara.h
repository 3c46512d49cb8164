#pragma once

#include <string>

#include "actors/chara_type.h"
#include "engine/geometry.h"
#include "engine/scene.h"

namespace spine {
class SkeletonAnimation;
}

namespace actors {

// The animated dog: one look playing one programme (anim type 1 to 18). It owns up to three
// skeletons, found by tag (1 and 2 at z-order 2, 3 at z-order 3); tag 2 is the one that moves.
// The actor itself stays at its origin, so positions are in the owner's coordinates. Owners
// replace the whole actor to change look, programme or direction.
class Chara : public engine::Layer {
  public:
    static Chara* create(CharaType look, int animType, int direction, int x, int y);
    std::string className() const override { return "Chara"; }

    virtual bool init();

    virtual CharaType getCharaType() const { return _charaType; }
    virtual void setCharaType(CharaType look) { _charaType = look; }
    virtual int getAnimType() const { return _animType; }
    virtual void setAnimType(int animType) { _animType = animType; }
    virtual int getDirection() const { return _direction; }
    virtual void setDirection(int direction) { _direction = direction; }
    virtual float getPosX() const { return _posX; }
    virtual void setPosX(float x) { _posX = x; }
    virtual float getPosY() const { return _posY; }
    virtual void setPosY(float y) { _posY = y; }
    virtual engine::Vec2 getPos() const { return _pos; }
    virtual void setPos(engine::Vec2 pos) { _pos = pos; }

    void update(float dt) override;

    // The routines the programmes schedule, by these names as their timer keys.
    void charaAnimWalk(float dt);
    void charaAnimStop(float dt);
    void charaAnimRun0(float dt);
    void charaAnimRun1(float dt);
    void charaAnimRun2(float dt);
    void charaAnimFly1(float dt);
    void charaAnimFly2(float dt);
    void animationPomuta2(float dt);
    void animationPomuta4(float dt);
    void animationPomuta10(float dt);
    void animationPomuta15(float dt);
    void animationPomuta18_1(float dt);
    void animationPomuta18_2(float dt);

    // Read-only views for owners and tests.
    int getCountSchedule() const { return countSchedule; }
    const std::string& getNameAnim() const { return name_anim; }
    const std::string& getNameAnim2() const { return name_anim_2; }
    engine::Vec2 getVelocity() const { return {velocityX, velocityY}; }
    float getStepTime() const { return stepTime; }
    spine::SkeletonAnimation* skeleton(int tag) const;

  private:
    Chara(CharaType look, int animType, int direction, float x, float y);

    void menuAnimation();
    spine::SkeletonAnimation* addSkeleton(bool second, const char* animName, bool loop,
                                          engine::Vec2 position, int tag);
    void aimFrom(engine::Vec2 from, engine::Vec2 target);
    void replaceMovingSkeleton(bool second);
    void removeAfterFrame(spine::SkeletonAnimation* child);
    void runOnce(void (Chara::*routine)(float), const char* key, float delay);
    void runEvery(void (Chara::*routine)(float), const char* key, float interval);

    int countSchedule = 0;
    std::string name_anim;
    std::string name_anim_2;
    std::string json_path;
    std::string atlas_path;
    std::string json_path_2;
    std::string atlas_path_2;
    float velocityX = 0;
    float velocityY = 0;
    float stepTime = 3.0f;
    CharaType _charaType;
    int _animType;
    int _direction;
    float _posX;
    float _posY;
    engine::Vec2 _pos;
};

}  // namespace actors
