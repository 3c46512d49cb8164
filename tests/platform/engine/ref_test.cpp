/*
 * Checks that draining the autorelease pool destroys an unretained object and empties weak
 * references to it, while a retained one survives.
 */
#include "engine/ref.h"

#include <gtest/gtest.h>

namespace {
struct Probe : engine::Ref {
    explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { *destroyed_ = true; }
    bool* destroyed_;
};
}  // namespace

TEST(RefTest, AutoreleasedObjectLivesUntilDrainUnlessRetained) {
    bool goneA = false, goneB = false;
    auto* a = engine::autoreleased(new Probe(&goneA));
    auto* b = engine::autoreleased(new Probe(&goneB));
    b->retain();
    engine::WeakRef<Probe> weakA(a);
    EXPECT_TRUE(weakA);
    engine::AutoreleasePool::shared().drain();
    EXPECT_TRUE(goneA);
    EXPECT_FALSE(weakA);
    EXPECT_EQ(weakA.get(), nullptr);
    EXPECT_FALSE(goneB);
    // Gives back the retain above, the last count left after the drain.
    b->release();
    EXPECT_TRUE(goneB);
}
