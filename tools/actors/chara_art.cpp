#include "chara_art.h"

#include <cstdio>
#include <vector>

#include "art_writer.h"
#include "dog.h"
#include "props.h"

namespace actorart {

namespace {

// Frames are 280 px squares at one design unit a pixel; the skeleton's origin is the dog's
// standing point, a little above the frame's bottom middle.
constexpr int kFrame = kCharaFrame;
constexpr double kOriginX = 150, kOriginY = 12;
constexpr double kGroundY = kFrame - kOriginY;
constexpr double kDogSize = 1.05;

DogPose basePose() {
    DogPose p;
    p.x = kOriginX;
    p.y = kGroundY;
    p.size = kDogSize;
    return p;
}

void rainOver(cairo_t* cr, double x0, double x1, double y0, double y1, int i, int n, int count,
              unsigned seed) {
    const double span = y1 - y0;
    for (int k = 0; k < count; ++k) {
        const double x = x0 + hash01(seed, k) * (x1 - x0);
        const double y = y0 + std::fmod(hash01(seed + 1, k) * span + span * i / n, span);
        rainStreak(cr, x, y, 18, -3, 3, {0.45, 0.65, 0.95}, 0.85);
    }
}

// The dog goes into the frame and, when asked, also alone into `dogLayer`, so that a check can
// tell the dog's pixels from the weather around it.
void dog(cairo_t* cr, cairo_t* dogLayer, Look look, const DogPose& p) {
    drawDog(cr, look, p);
    if (dogLayer)
        drawDog(dogLayer, look, p);
}

// One frame of one shot. Each shot's drawing is a member, so that it reads the frame's
// context (the contexts, the look, the frame's place in the loop, the pose to start from) by name.
class ShotFrame {
  public:
    ShotFrame(cairo_t* cr, cairo_t* dogLayer, Look look, bool second, int i, int n)
        : cr(cr),
          dogLayer(dogLayer),
          look(look),
          second(second),
          i(i),
          n(n),
          t(static_cast<double>(i) / n),
          wave(std::sin(2 * kPi * t)),
          p(basePose()) {}

    void walk();
    void lookAbout();
    void touchHop();
    void watchClock();
    void realiseLate();
    void waitSadly();
    void soakedInRain();
    void snowedOn();
    void holdAgainstWind();
    void runFromHail();
    void asleep();
    void floatAway();
    void driftUnderCloud();
    void buriedInSnow();
    void blownAway();
    void hitByHail();
    void dazed();
    void danceForJoy();
    void splashAbout();
    void rainbowAfter();
    void rollSnowball();
    void besideSnowDog();
    void umbrellaFlight();
    void potHelmet();
    void peekFromPot();

  private:
    cairo_t* cr;
    cairo_t* dogLayer;
    Look look;
    bool second;  // the programme's second animation
    int i, n;
    double t;     // 0..1 through a loop
    double wave;  // one sine period over the loop
    DogPose p;
};

void ShotFrame::walk() {
    // Walking: the legs swing through a stride with a small bob.
    p.legs = Legs::Walk;
    p.legPhase = t;
    p.bob = std::fabs(wave) * 4;
    p.tailWag = wave;
    dog(cr, dogLayer, look, p);
}

void ShotFrame::lookAbout() {
    // Standing and looking about; a blink on the last frame.
    p.tailWag = wave;
    p.headTilt = 0.06 * wave;
    p.eyes = i == n - 1 ? Eyes::Closed : Eyes::Open;
    dog(cr, dogLayer, look, p);
}

void ShotFrame::touchHop() {
    // The touch: a happy hop with hearts. The reaction actor stands 38 to the front and
    // 40 below the walking one, so the dog is drawn back where it was touched.
    p.x = kOriginX - 38;
    p.y = kGroundY - 40;
    p.bob = std::fabs(wave) * 24;
    p.eyes = Eyes::Happy;
    p.mouth = Mouth::Open;
    p.blush = true;
    p.tailWag = (i % 2) ? 1 : -1;
    p.legs = i % 2 ? Legs::Spread : Legs::Stand;
    dog(cr, dogLayer, look, p);
    heart(cr, 60 + 6 * i, 70 - 8 * i, 12, {0.98, 0.4, 0.5});
    heart(cr, 200 - 4 * i, 56 - 6 * i, 9, {0.98, 0.55, 0.65});
    note(cr, 222, 110 - 6 * (i % 2), 16);
}

void ShotFrame::watchClock() {
    // The first half hour after work should have ended: sitting, watching the clock.
    p.legs = Legs::Sit;
    p.headTilt = 0.25 + 0.05 * wave;
    p.tailWag = 0.3 * wave;
    p.mouth = Mouth::Flat;
    p.eyes = i == 2 ? Eyes::Closed : Eyes::Open;
    dog(cr, dogLayer, look, p);
    wallClock(cr, 54, 56, 26, 2 * kPi * (0.25 + t * 0.1));
    text(cr, 182, 60, 26, "…", kOutline, kWhite);
}

void ShotFrame::realiseLate() {
    // Realising it will be late: stands, looks up, droops into a sit.
    p.legs = i < 2 ? Legs::Stand : Legs::Sit;
    p.headTilt = i == 1 ? 0.3 : 0;
    p.eyes = i == 1 ? Eyes::Wide : (i == 3 ? Eyes::Sad : Eyes::Open);
    p.mouth = i == 1 ? Mouth::Oh : Mouth::Frown;
    p.earsDown = i >= 2;
    dog(cr, dogLayer, look, p);
    if (i == 1)
        text(cr, 186, 70, 40, "!", {0.98, 0.78, 0.2}, kOutline);
}

void ShotFrame::waitSadly() {
    // Waiting sadly, with a sigh now and then.
    p.legs = Legs::Sit;
    p.eyes = Eyes::Sad;
    p.mouth = Mouth::Frown;
    p.earsDown = true;
    p.tailDown = true;
    p.headDy = 4 + 2 * wave;
    p.tear = i >= 2;
    dog(cr, dogLayer, look, p);
    cloud(cr, 74 - 6 * i, 72 - 4 * i, 0.25 + 0.05 * i, {0.92, 0.92, 0.95});
}

void ShotFrame::soakedInRain() {
    // Caught in the rain: hunched, soaked, a cloud raining on it.
    p.wet = true;
    p.earsDown = true;
    p.tailDown = true;
    p.eyes = Eyes::Sad;
    p.mouth = Mouth::Frown;
    p.legPhase = t;
    p.headDy = 6;
    dog(cr, dogLayer, look, p);
    rainOver(cr, 50, 230, 70, 250, i, n, 16, 5);
    cloud(cr, 140, 44, 0.9, {0.62, 0.66, 0.74});
    puddle(cr, 140, kGroundY + 2, 96, 9);
}

void ShotFrame::snowedOn() {
    // Snow piling up on a shivering dog.
    p.shiver = true;
    p.legPhase = t;
    p.eyes = Eyes::Squeeze;
    p.mouth = Mouth::Frown;
    p.earsDown = true;
    dog(cr, dogLayer, look, p);
    snowMound(cr, 150, kGroundY - 70 * kDogSize, 90 + 8 * i, 10 + 3 * i);
    snowMound(cr, 104, kGroundY - 128 * kDogSize, 54, 8 + 2 * i);
    for (int k = 0; k < 14; ++k)
        snowFlake(cr, 20 + hash01(6, k) * 240, std::fmod(hash01(7, k) * 240 + 60.0 * i, 240) + 10,
                  4 + 3 * hash01(8, k));
}

void ShotFrame::holdAgainstWind() {
    // Holding on against the typhoon's wind from the front.
    p.tilt = -0.18 + 0.04 * wave;
    p.earLift = 0.7 + 0.2 * wave;
    p.eyes = Eyes::Squeeze;
    p.mouth = Mouth::Frown;
    p.legPhase = t;
    dog(cr, dogLayer, look, p);
    for (int k = 0; k < 5; ++k)
        windLine(cr, std::fmod(10 + 70.0 * k + 60 * i, 260) - 20, 60 + 38 * k, 70, k % 2 ? 10 : 0,
                 0.9);
    leaf(cr, std::fmod(40 + 70.0 * i, 280), 90 + 10 * wave, 10, 2 * kPi * t);
}

void ShotFrame::runFromHail() {
    // Running from the hail: the first run goes left, the second right.
    p.legs = Legs::Run;
    p.legPhase = t;
    p.bob = std::fabs(wave) * 10;
    p.mirror = second;
    p.eyes = Eyes::Squeeze;
    p.mouth = Mouth::Open;
    p.sweat = true;
    p.earLift = 0.5;
    dog(cr, dogLayer, look, p);
    for (int k = 0; k < 6; ++k)
        hailStone(cr, 30 + hash01(9, k) * 220, std::fmod(hash01(10, k) * 120 + 30.0 * i, 120) + 10,
                  6 + 2 * hash01(11, k));
}

void ShotFrame::asleep() {
    // Worn out: asleep on the ground.
    p.legs = Legs::Lie;
    p.eyes = Eyes::Closed;
    p.mouth = Mouth::Flat;
    p.earsDown = true;
    p.tailDown = true;
    p.bob = -1.5 * wave;
    dog(cr, dogLayer, look, p);
    sleepZ(cr, 40 + 4 * i, 150 - 10 * i, 18 + 3 * i);
    sleepZ(cr, 70 + 4 * i, 120 - 10 * i, 14 + 2 * i);
}

void ShotFrame::floatAway() {
    // Washed off its feet: it lands in its upturned umbrella and floats away.
    const double sink = std::fmin(1.0, i / 2.0);
    puddle(cr, 140, kGroundY - 6, 110, 14);
    p.wet = true;
    p.legs = i == 0 ? Legs::Spread : Legs::Sit;
    p.bob = (1 - sink) * 40 + 18;
    p.eyes = i == 0 ? Eyes::Wide : Eyes::Sad;
    p.mouth = i == 0 ? Mouth::Oh : Mouth::Frown;
    p.earsDown = i > 0;
    p.tear = i == 3;
    dog(cr, dogLayer, look, p);
    // The umbrella as a little boat under the dog.
    cairo_move_to(cr, 60, kGroundY - 30);
    cairo_curve_to(cr, 70, kGroundY + 4, 210, kGroundY + 4, 220, kGroundY - 30);
    cairo_close_path(cr);
    fillOutline(cr, {0.95, 0.45, 0.35}, 4);
    cairo_move_to(cr, 220, kGroundY - 30);
    cairo_line_to(cr, 250, kGroundY - 80);
    strokeLine(cr, kOutline, 5);
}

void ShotFrame::driftUnderCloud() {
    // The rain cloud that the dog drifts under.
    cloud(cr, 140, 70 + 3 * wave, 1.6, {0.5, 0.54, 0.62});
    rainOver(cr, 60, 220, 100, 270, i, n, 26, 12);
    if (i == 2) {
        cairo_move_to(cr, 150, 80);
        cairo_line_to(cr, 132, 118);
        cairo_line_to(cr, 148, 118);
        cairo_line_to(cr, 128, 160);
        strokeLine(cr, {0.98, 0.9, 0.3}, 6);
    }
}

void ShotFrame::buriedInSnow() {
    // Buried in snow up to the neck; only the head shivers out of the drift.
    p.shiver = true;
    p.legPhase = t;
    p.eyes = i == 1 ? Eyes::Closed : Eyes::Sad;
    p.mouth = Mouth::Frown;
    p.earsDown = true;
    // Lying low with the head raised, so the drift hides all but the face.
    p.legs = Legs::Lie;
    p.headDy = -50;
    p.bob = -10;
    dog(cr, dogLayer, look, p);
    snowMound(cr, 150, kFrame, 300, 58);
    snowMound(cr, 89, 144 + (i % 2), 60, 10);
    for (int k = 0; k < 12; ++k)
        snowFlake(cr, 20 + hash01(13, k) * 240, std::fmod(hash01(14, k) * 250 + 62.0 * i, 250),
                  4 + 3 * hash01(15, k));
}

void ShotFrame::blownAway() {
    // Blown into the air by the typhoon, tumbling.
    p.legs = Legs::Spread;
    p.legPhase = t;
    p.tilt = 0.5 * wave;
    p.bob = 30 + 8 * wave;
    p.earLift = 1;
    p.eyes = Eyes::Dizzy;
    p.mouth = Mouth::Open;
    dog(cr, dogLayer, look, p);
    for (int k = 0; k < 4; ++k)
        windLine(cr, std::fmod(20 + 80.0 * k + 70 * i, 280) - 30, 40 + 56 * k, 90, 14, 0.9);
    leaf(cr, 60 + 50 * i, 50 + 30 * wave, 12, 3 * t);
}

void ShotFrame::hitByHail() {
    // Hit by hail: a stone falls, bonks, and the dog sits down dazed.
    p.legs = i < 2 ? Legs::Stand : Legs::Sit;
    p.eyes = i == 0 ? Eyes::Open : (i == 1 ? Eyes::Squeeze : Eyes::Dizzy);
    p.mouth = i == 1 ? Mouth::Open : Mouth::Frown;
    p.bump = i >= 2;
    dog(cr, dogLayer, look, p);
    hailStone(cr, 110, 20 + 40 * std::fmin(i, 1), 14);
    if (i == 1)
        star(cr, 140, 46, 18, {0.98, 0.85, 0.25});
}

void ShotFrame::dazed() {
    // Dazed, with stars going round its head.
    p.legs = Legs::Sit;
    p.eyes = Eyes::Dizzy;
    p.mouth = Mouth::Frown;
    p.bump = true;
    p.headTilt = 0.12 * wave;
    dog(cr, dogLayer, look, p);
    for (int k = 0; k < 3; ++k) {
        const double a = 2 * kPi * (t + k / 3.0);
        star(cr, 120 + 46 * std::cos(a), 62 + 12 * std::sin(a), 9, {0.98, 0.85, 0.25});
    }
    for (int k = 0; k < 4; ++k) hailStone(cr, 40 + 60 * k, kGroundY - 6, 7);
}

void ShotFrame::danceForJoy() {
    // A rare fine evening: dancing for joy under confetti.
    p.bob = std::fabs(wave) * 20;
    p.tilt = 0.15 * wave;
    p.legs = Legs::Spread;
    p.legPhase = t;
    p.eyes = Eyes::Happy;
    p.mouth = Mouth::Open;
    p.blush = true;
    p.tailWag = wave;
    dog(cr, dogLayer, look, p);
    for (int k = 0; k < 10; ++k) {
        const double x = 20 + hash01(16, k) * 240;
        const double y = std::fmod(hash01(17, k) * 200 + 50.0 * i, 200) + 10;
        const Rgb c[] = {{0.98, 0.4, 0.5}, {0.3, 0.7, 0.95}, {0.98, 0.8, 0.2}};
        cairo_rectangle(cr, x, y, 8, 5);
        setColor(cr, c[k % 3]);
        cairo_fill(cr);
    }
    sparkle(cr, 50, 60, 12 + 4 * wave);
    sparkle(cr, 230, 90, 10 - 4 * wave);
}

void ShotFrame::splashAbout() {
    // Splashing about happily in a yellow raincoat hood.
    p.legs = Legs::Walk;
    p.legPhase = t;
    p.bob = std::fabs(wave) * 12;
    p.eyes = Eyes::Happy;
    p.mouth = Mouth::Open;
    p.tailWag = wave;
    dog(cr, dogLayer, look, p);
    for (int k = 0; k < 3; ++k) {
        const double a = -kPi / 2 + (k - 1) * 0.7;
        const double r = 20 + 20 * t;
        cairo_arc(cr, 140 + r * std::cos(a) * 2, kGroundY + r * std::sin(a), 5, 0, 2 * kPi);
        setColor(cr, {0.5, 0.7, 0.98}, 1 - t * 0.6);
        cairo_fill(cr);
    }
    puddle(cr, 140, kGroundY + 2, 80, 8);
}

void ShotFrame::rainbowAfter() {
    // The rainbow that the rare rain leaves.
    rainbow(cr, 140, 200, 120);
    cloud(cr, 36, 196, 0.55, kWhite);
    cloud(cr, 244, 196, 0.55, kWhite);
    sparkle(cr, 60 + 40 * i, 70, 8);
}

void ShotFrame::rollSnowball() {
    // Rolling a snowball that grows.
    p.legs = Legs::Walk;
    p.legPhase = t;
    p.eyes = Eyes::Happy;
    p.mouth = Mouth::Smile;
    p.x = kOriginX + 30;
    dog(cr, dogLayer, look, p);
    const double r = 16 + 8 * i;
    cairo_arc(cr, 56, kGroundY - r, r, 0, 2 * kPi);
    fillOutline(cr, kWhite, 4, {0.55, 0.65, 0.8});
}

void ShotFrame::besideSnowDog() {
    // Proud beside its snow dog.
    p.x = kOriginX + 40;
    p.legs = Legs::Sit;
    p.eyes = i == 3 ? Eyes::Closed : Eyes::Happy;
    p.mouth = Mouth::Open;
    p.tailWag = wave;
    p.blush = true;
    dog(cr, dogLayer, look, p);
    snowman(cr, 62, kGroundY, 1.0);
    for (int k = 0; k < 8; ++k)
        snowFlake(cr, 20 + hash01(18, k) * 240, std::fmod(hash01(19, k) * 240 + 60.0 * i, 240),
                  3 + 2 * hash01(20, k));
}

void ShotFrame::umbrellaFlight() {
    // Flying on the typhoon's wind under an umbrella: right first, then back left.
    p.legs = Legs::Sit;
    p.holdUp = true;
    p.mirror = !second;
    p.bob = 10 + 6 * wave;
    p.eyes = Eyes::Happy;
    p.mouth = Mouth::Open;
    p.earLift = 0.6;
    p.size = 0.75;
    p.y = kGroundY;
    dog(cr, dogLayer, look, p);
    double hx, hy;
    raisedPawPoint(p, hx, hy);
    umbrella(cr, hx, hy, 58, (p.mirror ? -0.2 : 0.2) + 0.08 * wave, {0.3, 0.75, 0.85}, false);
    for (int k = 0; k < 3; ++k)
        windLine(cr, p.mirror ? 10.0 + 20 * i : 180.0 - 20 * i, 150 + 30 * k, 80, 8, 0.8);
}

void ShotFrame::potHelmet() {
    // Hail rattles on the pot it wears as a helmet.
    p.legs = Legs::Sit;
    p.eyes = i % 2 ? Eyes::Squeeze : Eyes::Wide;
    p.mouth = Mouth::Oh;
    dog(cr, dogLayer, look, p);
    pot(cr, 122, 118 + (i % 2) * 3, 100, 48);
    hailStone(cr, 100 + 20 * i, 20 + 18 * i, 10);
    if (i % 2)
        text(cr, 168, 62, 28, "カン", {0.98, 0.85, 0.25}, kOutline);
}

void ShotFrame::peekFromPot() {
    // Peeking out from under the pot: it worked.
    p.legs = Legs::Sit;
    p.eyes = Eyes::Happy;
    p.mouth = Mouth::Smile;
    p.tailWag = wave;
    dog(cr, dogLayer, look, p);
    pot(cr, 122 - 6 * i, 100 - 8 * i, 100, 48);
    sparkle(cr, 210, 70, 10 + 4 * wave);
    for (int k = 0; k < 4; ++k) hailStone(cr, 30 + 70 * k, kGroundY - 6, 6);
}

// Every skeleton a programme or its routines load, with the drawing of its frames: the first
// animation of each programme, and the second of those that show two (1, 4, 8, 10, 13, 15, 16,
// 17, 18).
struct ShotArt {
    CharaShot shot;
    void (ShotFrame::*draw)();
};

const ShotArt kShotArt[] = {
    {{1, false, 4, 8}, &ShotFrame::walk},
    {{1, true, 4, 4}, &ShotFrame::lookAbout},
    {{2, false, 4, 8}, &ShotFrame::touchHop},
    {{3, false, 4, 3}, &ShotFrame::watchClock},
    {{4, false, 4, 2.67}, &ShotFrame::realiseLate},
    {{4, true, 4, 3}, &ShotFrame::waitSadly},
    {{5, false, 4, 6}, &ShotFrame::soakedInRain},
    {{6, false, 4, 6}, &ShotFrame::snowedOn},
    {{7, false, 4, 8}, &ShotFrame::holdAgainstWind},
    {{8, false, 4, 12}, &ShotFrame::runFromHail},
    {{8, true, 4, 12}, &ShotFrame::runFromHail},
    {{9, false, 4, 2}, &ShotFrame::asleep},
    {{10, false, 4, 4}, &ShotFrame::floatAway},
    {{10, true, 4, 8}, &ShotFrame::driftUnderCloud},
    {{11, false, 4, 5}, &ShotFrame::buriedInSnow},
    {{12, false, 4, 8}, &ShotFrame::blownAway},
    {{13, false, 4, 2}, &ShotFrame::hitByHail},
    {{13, true, 4, 4}, &ShotFrame::dazed},
    {{14, false, 4, 6}, &ShotFrame::danceForJoy},
    {{15, false, 4, 8}, &ShotFrame::splashAbout},
    {{15, true, 4, 3}, &ShotFrame::rainbowAfter},
    {{16, false, 4, 2}, &ShotFrame::rollSnowball},
    {{16, true, 4, 4}, &ShotFrame::besideSnowDog},
    {{17, false, 12, 4}, &ShotFrame::umbrellaFlight},
    {{17, true, 12, 4}, &ShotFrame::umbrellaFlight},
    {{18, false, 4, 2.5}, &ShotFrame::potHelmet},
    {{18, true, 4, 4}, &ShotFrame::peekFromPot},
};

const std::vector<CharaShot> kShots = [] {
    std::vector<CharaShot> shots;
    for (const ShotArt& art : kShotArt) shots.push_back(art.shot);
    return shots;
}();

void drawShot(cairo_t* cr, cairo_t* dogLayer, Look look, const CharaShot& s, int i, int n) {
    for (const ShotArt& art : kShotArt)
        if (art.shot.type == s.type && art.shot.second == s.second) {
            ShotFrame frame(cr, dogLayer, look, s.second, i, n);
            (frame.*art.draw)();
            return;
        }
}

}  // namespace

const std::vector<CharaShot>& charaShots() {
    return kShots;
}

void drawCharaFrame(cairo_t* frame, cairo_t* dogLayer, Look look, const CharaShot& shot,
                    int index) {
    drawShot(frame, dogLayer, look, shot, index, shot.frames);
}

int writeCharaArt(const std::string& root) {
    int failures = 0;
    for (Look look : kLooks) {
        const std::string lookDir = std::string("chara/") + lookName(look);
        for (const CharaShot& shot : kShots) {
            std::string name = std::string(lookName(look)) + std::to_string(shot.type);
            if (shot.second)
                name += "_2";
            SkeletonSpec sheet;
            sheet.folder = lookDir + "/" + name;
            sheet.name = name;
            sheet.frameWidth = sheet.frameHeight = kFrame;
            sheet.originX = kOriginX;
            sheet.originY = kOriginY;
            sheet.frames = shot.frames;
            sheet.fps = shot.fps;
            if (!writeSkeleton(root, sheet, [&](cairo_t* cr, int i, int n) {
                    drawShot(cr, nullptr, look, shot, i, n);
                }))
                ++failures;
        }
    }
    return failures;
}

}  // namespace actorart
