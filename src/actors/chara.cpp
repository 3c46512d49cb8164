/*
 * Runs an actor through one of its numbered programmes by swapping and moving skeleton children.
 * menuAnimation() builds the children for _animType and starts the first timer; each timer routine
 * then changes visibility, skeleton or velocity, and in the cyclic programmes queues its
 * successor. Movement has one path: a routine sets velocityX and velocityY, mostly through
 * aimFrom(), and update() applies them to the child tagged kTagMoving. The routines find children
 * by tag on each call, so replacing a child needs no stored pointer to be refreshed.
 */
#include "actors/chara.h"

#include "actors/chara_rules.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"
#include "spine/skeleton_animation.h"

namespace actors {

namespace {

constexpr int kTagStill = 1;
constexpr int kTagMoving = 2;
constexpr int kTagExtra = 3;

// Repeating routines run this many times more after the first, starting shortly after building.
constexpr unsigned kRepeatCount = 32767;
constexpr float kFirstDelay = 0.1f;

// Must contain every key given to runOnce() or runEvery(), since menuAnimation() cancels old
// routines by walking this list. A key left out would let its timer run on into the next
// programme.
constexpr const char* kRoutineKeys[] = {
    "charaAnimWalk",      "charaAnimStop",     "charaAnimRun0",     "charaAnimRun1",
    "charaAnimRun2",      "charaAnimFly1",     "charaAnimFly2",     "animationPomuta2",
    "animationPomuta4",   "animationPomuta10", "animationPomuta15", "animationPomuta18_1",
    "animationPomuta18_2"};

engine::Size visible() {
    return engine::Director::shared().visibleSize();
}

uint32_t nextRandom() {
    return engine::Random::shared().next();
}

}  // namespace

// Only stores the values. The skeletons are built in init(), which create() calls once the object
// exists.
Chara::Chara(CharaType look, int animType, int direction, float x, float y)
    : _charaType(look),
      _animType(animType),
      _direction(direction),
      _posX(x),
      _posY(y),
      _pos(x, y) {}

Chara* Chara::create(CharaType look, int animType, int direction, int x, int y) {
    auto* chara = engine::autoreleased(
        new Chara(look, animType, direction, static_cast<float>(x), static_cast<float>(y)));
    chara->init();
    return chara;
}

bool Chara::init() {
    menuAnimation();
    return true;
}

spine::SkeletonAnimation* Chara::skeleton(int tag) const {
    return getChildByTag<spine::SkeletonAnimation>(tag);
}

// The key names the timer so that menuAnimation() can cancel it. Routines that form a cycle call
// this again at their end with the key of the next one.
void Chara::runOnce(void (Chara::*routine)(float), const char* key, float delay) {
    scheduleOnce([this, routine](float dt) { (this->*routine)(dt); }, key, delay);
}

// The first run comes after kFirstDelay, not after a full interval. With 32768 runs in total, an
// interval of 0.5 s lasts 16384 s, about four and a half hours.
void Chara::runEvery(void (Chara::*routine)(float), const char* key, float interval) {
    schedule([this, routine](float dt) { (this->*routine)(dt); }, key, interval, kRepeatCount,
             kFirstDelay);
}

// Chooses the first or second file pair by the flag. The result is a node even when the files fail
// to load, because create() then makes a placeholder, so callers use it without a test. A null
// animName leaves the skeleton in its setup pose.
spine::SkeletonAnimation* Chara::addSkeleton(bool second, const char* animName, bool loop,
                                             engine::Vec2 position, int tag) {
    auto* node = spine::SkeletonAnimation::create(second ? json_path_2 : json_path,
                                                  second ? atlas_path_2 : atlas_path, 1.0f);
    node->setPosition(position);
    if (animName)
        node->setAnimation(0, animName, loop);
    addChild(node, tag == kTagExtra ? 3 : 2, tag);
    return node;
}

void Chara::menuAnimation() {
    unscheduleUpdate();
    // Timers and movement stop before the names, paths and speeds below change, so no routine of
    // an earlier programme acts on the new values.
    for (const char* key : kRoutineKeys) unschedule(key);
    // The default for programmes that set no step of their own; programme 1 walks and rests with
    // it.
    stepTime = 3.0f;
    velocityX = velocityY = 0;
    countSchedule = 0;

    name_anim = charaAnimName(_charaType, _animType);
    // The second name is derived from the first, and the paths from both, so this order must stay.
    name_anim_2 = charaSecondAnimName(name_anim);
    json_path = charaJsonPath(_charaType, name_anim);
    atlas_path = charaAtlasPath(_charaType, name_anim);
    json_path_2 = charaJsonPath(_charaType, name_anim_2);
    atlas_path_2 = charaAtlasPath(_charaType, name_anim_2);
    engine::log("name_anim:%s", name_anim.c_str());

    // These point into the member strings and hold only while name_anim and name_anim_2 are not
    // reassigned.
    const char* first = name_anim.c_str();
    const char* second = name_anim_2.c_str();
    const engine::Vec2 at{_posX, _posY};
    const engine::Size size = visible();

    switch (_animType) {
        case 1: {
            // The standing pose uses the second skeleton and the walk the first. Both start at the
            // same point, with the walk hidden until charaAnimWalk() swaps them.
            auto* still = addSkeleton(true, second, true, at, kTagStill);
            still->setScaleX(static_cast<float>(_direction));
            addSkeleton(false, first, true, at, kTagMoving)->setVisible(false);
            runOnce(&Chara::charaAnimWalk, "charaAnimWalk", 3.0f);
            break;
        }
        case 2:
            addSkeleton(false, first, true, at, kTagMoving)
                ->setScaleX(static_cast<float>(_direction));
            break;
        case 3:
        case 5:
        case 6:
        case 7:
        case 9:
        case 11:
        case 14:
            addSkeleton(false, first, true, at, kTagMoving);
            break;
        case 4:
        case 13:
        case 16:
            stepTime = _animType == 4 ? 1.5f : 2.0f;
            // The loop waits hidden under the moving tag while the one-shot plays under the still
            // tag. animationPomuta4() swaps them after stepTime; update() is not scheduled, so
            // neither moves.
            addSkeleton(true, second, true, at, kTagMoving)->setVisible(false);
            addSkeleton(false, first, false, at, kTagStill);
            runOnce(&Chara::animationPomuta4, "animationPomuta4", stepTime);
            break;
        case 8:
            stepTime = 2.2f;
            addSkeleton(false, first, true, at, kTagMoving);
            // Velocity is still zero here, so the actor runs on the spot for 0.5 s until
            // charaAnimRun0() sets it.
            scheduleUpdate();
            runOnce(&Chara::charaAnimRun0, "charaAnimRun0", 0.5f);
            break;
        case 10:
            stepTime = 8.0f;
            addSkeleton(false, first, false, {_posX, 1.5f * _posY}, kTagMoving);
            // The extra skeleton stays where it is placed, because update() moves only the one
            // tagged kTagMoving.
            addSkeleton(true, second, true, {_posX, 1.25f * _posY}, kTagExtra);
            scheduleUpdate();
            runEvery(&Chara::animationPomuta10, "animationPomuta10", 8.0f);
            break;
        case 12:
            stepTime = 1.0f;
            // The lift is a fraction of the screen's width, not its height: 640 wide raises it by
            // 192. animationPomuta2() adds the same amount to its targets.
            addSkeleton(false, first, true, {_posX, _posY + 0.3f * size.width}, kTagMoving);
            scheduleUpdate();
            runEvery(&Chara::animationPomuta2, "animationPomuta2", 1.0f);
            break;
        case 15:
            stepTime = 0.5f;
            addSkeleton(false, first, true, at, kTagMoving);
            addSkeleton(true, second, true, {_posX, 1.4f * _posY}, kTagExtra);
            countSchedule = 0;
            scheduleUpdate();
            runEvery(&Chara::animationPomuta15, "animationPomuta15", 0.5f);
            break;
        case 17:
            stepTime = 2.5f;
            // Off screen and without an animation until the first flight replaces it.
            addSkeleton(false, nullptr, false, {-100, -100}, kTagMoving);
            scheduleUpdate();
            runOnce(&Chara::charaAnimFly1, "charaAnimFly1", 0.1f);
            break;
        case 18:
            // Programme 18 alternates two one-shots on one spot: animationPomuta18_1() and
            // animationPomuta18_2() call each other in turn.
            addSkeleton(false, first, false, at, kTagStill);
            runOnce(&Chara::animationPomuta18_1, "animationPomuta18_1", 1.63f);
            break;
        default:
            // Not a programme: the actor stays empty.
            break;
    }
}

// Moves the skeleton, not the actor, and copies the new place into _posX, _posY and _pos so that
// the getters follow it. Setting those fields from outside does not move a skeleton that exists.
void Chara::update(float dt) {
    auto* moving = skeleton(kTagMoving);
    if (!moving)
        return;
    const engine::Vec2 p = moving->position() + engine::Vec2(velocityX, velocityY) * dt;
    _posX = p.x;
    _posY = p.y;
    _pos = p;
    moving->setPosition(p);
}

// Uses stepTime as it stands at the call, so a programme must set its step before its first
// routine aims.
void Chara::aimFrom(engine::Vec2 from, engine::Vec2 target) {
    const engine::Vec2 v = aimVelocity(from, target, stepTime);
    velocityX = v.x;
    velocityY = v.y;
}

// Starts one leg of the walk. Both skeletons stand at the same point at this moment, from building
// or from charaAnimStop(), so aiming from the still one suits the moving one.
void Chara::charaAnimWalk(float) {
    auto* still = skeleton(kTagStill);
    auto* moving = skeleton(kTagMoving);
    if (!still || !moving)
        return;
    still->setVisible(false);
    moving->setVisible(true);
    const engine::Size size = visible();
    const float x = walkTableX(nextRandom());
    const float y = walkTableY(nextRandom());
    aimFrom(still->position(), {size.width * x, size.height * y});
    // The art faces left, so a walk to the right shows it mirrored.
    _direction = velocityX > 0 ? -1 : 1;
    still->setScaleX(static_cast<float>(_direction));
    moving->setScaleX(static_cast<float>(_direction));
    scheduleUpdate();
    runOnce(&Chara::charaAnimStop, "charaAnimStop", stepTime);
}

// Ends the leg and queues the next after another stepTime: with 3 s the actor walks for 3 s and
// stands for 3 s.
void Chara::charaAnimStop(float) {
    unscheduleUpdate();
    auto* still = skeleton(kTagStill);
    auto* moving = skeleton(kTagMoving);
    if (still && moving) {
        moving->setVisible(false);
        // The standing pose did not move during the walk, so it takes over the walker's position
        // before it is shown; otherwise the actor would jump back to the start of the leg.
        still->setPosition(moving->position());
        still->setVisible(true);
    }
    runOnce(&Chara::charaAnimWalk, "charaAnimWalk", stepTime);
}

// For a moment two children carry the moving tag. The old one is therefore fetched before the new
// one is added and removed by pointer, since a removal by tag could hit the wrong one.
void Chara::replaceMovingSkeleton(bool second) {
    auto* old = skeleton(kTagMoving);
    if (!old)
        return;
    addSkeleton(second, second ? name_anim_2.c_str() : name_anim.c_str(), true, old->position(),
                kTagMoving);
    removeChild(old, true);
}

// Opening run to the left, played once. With stepTime 2.2 it lasts 1.1 s at two widths per 2.2 s,
// which is one screen width.
void Chara::charaAnimRun0(float) {
    velocityX = -2.0f * visible().width / stepTime;
    scheduleUpdate();
    runOnce(&Chara::charaAnimRun1, "charaAnimRun1", 0.5f * stepTime);
}

// Runs right for one stepTime at 2.2 widths per step. From a start at x the actor is at x minus 1
// width now and reaches x plus 1.2 widths; charaAnimRun2() brings it back, and the two repeat.
void Chara::charaAnimRun1(float) {
    replaceMovingSkeleton(true);
    velocityX = 2.2f * visible().width / stepTime;
    runOnce(&Chara::charaAnimRun2, "charaAnimRun2", stepTime);
}

void Chara::charaAnimRun2(float) {
    replaceMovingSkeleton(false);
    velocityX = -2.2f * visible().width / stepTime;
    runOnce(&Chara::charaAnimRun1, "charaAnimRun1", stepTime);
}

void Chara::charaAnimFly1(float) {
    // Removed before the new flyer is added, so the moving tag belongs to one child. The new
    // flight has its own start point, so the old position is not needed.
    removeChildByTag(kTagMoving, true);
    const engine::Size size = visible();
    auto* flyer = addSkeleton(false, name_anim.c_str(), false,
                              {0.15f * size.width, 0.4f * size.height}, kTagMoving);
    const float y = flightTableY(nextRandom());
    aimFrom(flyer->position(), {1.35f * size.width, size.height * y});
    // The return flight waits one second longer than the step used for aiming, 3.5 s for a step of
    // 2.5, and update() keeps the flyer moving through that extra second.
    runOnce(&Chara::charaAnimFly2, "charaAnimFly2", stepTime + 1.0f);
}

void Chara::charaAnimFly2(float) {
    removeChildByTag(kTagMoving, true);
    const engine::Size size = visible();
    auto* flyer = addSkeleton(true, name_anim_2.c_str(), false,
                              {0.95f * size.width, 0.4f * size.height}, kTagMoving);
    const float y = flightTableY(nextRandom());
    // The target lies beyond the left edge, as the one in charaAnimFly1() lies beyond the right,
    // so each flight heads off the screen before the other begins.
    aimFrom(flyer->position(), {-0.25f * size.width, size.height * y});
    runOnce(&Chara::charaAnimFly1, "charaAnimFly1", stepTime + 1.0f);
}

void Chara::animationPomuta2(float) {
    auto* moving = skeleton(kTagMoving);
    if (!moving)
        return;
    const engine::Size size = visible();
    const float x = walkTableX(nextRandom());
    const float y = walkTableY(nextRandom());
    // The hovering dog keeps the height it was built with above the walking band.
    const float lift = _animType == 12 ? 0.3f * size.width : 0.0f;
    // Aims from wherever the skeleton is now, so a change of course causes no jump even if the
    // last target was not reached.
    aimFrom(moving->position(), {size.width * x, size.height * y + lift});
}

// Both changes happen in one call, so no frame is drawn between showing the loop and dropping the
// one-shot.
void Chara::animationPomuta4(float) {
    if (auto* loop = skeleton(kTagMoving))
        loop->setVisible(true);
    removeChildByTag(kTagStill, true);
}

void Chara::animationPomuta10(float) {
    if (auto* moving = skeleton(kTagMoving)) {
        const engine::Size size = visible();
        aimFrom(moving->position(), {0.5f * size.width, 0.4f * size.height});
    }
}

void Chara::animationPomuta15(float) {
    auto* moving = skeleton(kTagMoving);
    if (!moving)
        return;
    const engine::Size size = visible();
    // countSchedule is the index of the path point, 0 on the first run. It goes up after use and
    // is not wrapped here; menuAnimation() sets it back to 0.
    const engine::Vec2 f = loopPathPoint(countSchedule);
    aimFrom(moving->position(), {size.width * f.x, size.height * f.y});
    engine::log("countSchedule:%d", countSchedule);
    ++countSchedule;
}

void Chara::removeAfterFrame(spine::SkeletonAnimation* child) {
    // The outgoing one-shot stays a moment so that the swap never shows an empty frame.
    engine::WeakRef<spine::SkeletonAnimation> weak(child);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.05f),
                                       engine::CallFunc::create([this, weak] {
                                           if (auto* c = weak.get(); c && c->parent() == this)
                                               removeChild(c, true);
                                       })));
}

// The incoming skeleton gets the other tag, so the lookup in the next routine is not confused by
// the outgoing one, which goes after 0.05 s, well before the 1 s timer fires.
void Chara::animationPomuta18_1(float) {
    auto* outgoing = skeleton(kTagStill);
    const engine::Vec2 at = outgoing ? outgoing->position() : engine::Vec2(_posX, _posY);
    if (outgoing)
        removeAfterFrame(outgoing);
    addSkeleton(true, name_anim_2.c_str(), false, at, kTagMoving);
    runOnce(&Chara::animationPomuta18_2, "animationPomuta18_2", 1.0f);
}

void Chara::animationPomuta18_2(float) {
    auto* outgoing = skeleton(kTagMoving);
    // The position is handed from one skeleton to the next, so the actor stays in place; the
    // stored coordinates serve if the child is gone.
    const engine::Vec2 at = outgoing ? outgoing->position() : engine::Vec2(_posX, _posY);
    if (outgoing)
        removeAfterFrame(outgoing);
    addSkeleton(false, name_anim.c_str(), false, at, kTagStill);
    runOnce(&Chara::animationPomuta18_1, "animationPomuta18_1", 1.63f);
}

}  // namespace actors
