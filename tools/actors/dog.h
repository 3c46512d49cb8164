#pragma once

typedef struct _cairo cairo_t;

namespace actorart {

enum class Look { Pomuta, Gyaru, Rapper, Mother, God };
inline constexpr Look kLooks[] = {Look::Pomuta, Look::Gyaru, Look::Rapper, Look::Mother, Look::God};
const char* lookName(Look look);

enum class Legs { Stand, Walk, Run, Sit, Lie, Spread };
enum class Eyes { Open, Closed, Happy, Sad, Dizzy, Squeeze, Wide };
enum class Mouth { Smile, Open, Frown, Flat, Oh };

// One drawn pose of the dog. Coordinates are frame pixels, y down; (x, y) is the point between
// the feet on the ground. The art faces left; `mirror` turns it to the right.
struct DogPose {
    double x = 0, y = 0;
    double size = 1;  // 1 is about 150 px wide
    bool mirror = false;
    double tilt = 0;  // radians, the whole dog, positive leans back (clockwise on screen)
    double bob = 0;   // pixels up
    Legs legs = Legs::Stand;
    double legPhase = 0;  // 0..1 through a stride
    double headTilt = 0;  // radians
    double headDy = 0;    // pixels down
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Smile;
    bool earsDown = false;
    double earLift = 0;  // 0..1 ears blown up and back
    double tailWag = 0;  // -1..1
    bool tailDown = false;
    bool wet = false;
    bool blush = false;
    bool tear = false;
    bool sweat = false;
    bool shiver = false;
    bool bump = false;
    bool holdUp = false;  // a front paw raised (holding an umbrella)
};

void drawDog(cairo_t* cr, Look look, const DogPose& pose);

// Where the raised paw of a pose ends, in frame pixels (for the umbrella's handle).
void raisedPawPoint(const DogPose& pose, double& x, double& y);

}  // namespace actorart
