/*
 * Checks the plain functions behind the dog's programmes, with no scene or clock: how file names
 * are built from a look and a type, how random numbers pick table entries, how the looping path
 * repeats and how a velocity is found from two points and a duration. The programmes rest on these
 * results, so a changed table entry here also moves the targets expected by the scene tests.
 */
#include "actors/chara_rules.h"

#include <gtest/gtest.h>

using namespace actors;

TEST(ActorsCharaRules, NamesAndPathsOfEveryLook) {
    struct Case {
        CharaType look;
        int type;
        const char* name;
    };
    const Case cases[] = {{CharaType::Pomuta, 1, "pomuta1"},
                          {CharaType::Gyaru, 4, "gyaru4"},
                          {CharaType::Rapper, 12, "rapper12"},
                          {CharaType::Mother, 15, "mother15"},
                          {CharaType::God, 17, "god17"}};
    for (const auto& c : cases) EXPECT_EQ(charaAnimName(c.look, c.type), c.name);
    EXPECT_EQ(charaSecondAnimName("pomuta1"), "pomuta1_2");
    EXPECT_EQ(charaJsonPath(CharaType::Pomuta, "pomuta1"), "chara/pomuta/pomuta1/pomuta1.json");
    EXPECT_EQ(charaAtlasPath(CharaType::Pomuta, "pomuta1_2"),
              "chara/pomuta/pomuta1_2/pomuta1_2.atlas");
    EXPECT_EQ(charaJsonPath(CharaType::God, "god18_2"), "chara/god/god18_2/god18_2.json");
    // A look outside the five is shown as the first.
    EXPECT_STREQ(charaLookName(actors::charaFromNumber(9)), "pomuta");
}

TEST(ActorsCharaRules, RandomTablesPickByModulo) {
    EXPECT_FLOAT_EQ(walkTableX(0), 0.2f);
    EXPECT_FLOAT_EQ(walkTableX(6), 0.8f);
    EXPECT_FLOAT_EQ(walkTableX(7), 0.2f);
    // The largest draw must stay unsigned: taken as a signed int it would be -1 and give a
    // negative index. Here the remainder is 3, so x is 0.5.
    EXPECT_FLOAT_EQ(walkTableX(0xFFFFFFFFu), 0.2f + 0.1f * (0xFFFFFFFFu % 7));
    EXPECT_FLOAT_EQ(walkTableY(5), 0.45f);
    EXPECT_FLOAT_EQ(walkTableY(6), 0.35f);
    // The remainder by 6 is also 3, which gives 0.35 + 0.06 = 0.41.
    EXPECT_FLOAT_EQ(walkTableY(0xFFFFFFFFu), 0.35f + 0.02f * (0xFFFFFFFFu % 6));
    EXPECT_FLOAT_EQ(flightTableY(9), 0.80f);
    EXPECT_FLOAT_EQ(flightTableY(13), 0.50f);
}

TEST(ActorsCharaRules, LoopPathRepeatsEveryEightyRuns) {
    EXPECT_EQ(loopPathPoint(0), engine::Vec2(0.45f, 0.38f));
    EXPECT_EQ(loopPathPoint(4), engine::Vec2(0.25f, 0.34f));
    EXPECT_EQ(loopPathPoint(14), engine::Vec2(0.75f, 0.42f));
    // x comes back after 20 runs and y, on the next line, after 16. Their least common multiple is
    // the 80 tested below.
    EXPECT_FLOAT_EQ(loopPathPoint(20).x, 0.45f);
    EXPECT_FLOAT_EQ(loopPathPoint(16).y, 0.38f);
    for (int n = 0; n < 80; ++n) EXPECT_EQ(loopPathPoint(n), loopPathPoint(n + 80)) << n;
    // Not sooner: x and y come back together only after the least common multiple.
    for (int period = 1; period < 80; ++period) {
        bool same = true;
        // Comparing 80 points is enough, because the loop above has shown that everything after
        // them repeats.
        for (int n = 0; n < 80 && same; ++n) same = loopPathPoint(n) == loopPathPoint(n + period);
        EXPECT_FALSE(same) << period;
    }
}

TEST(ActorsCharaRules, AimReachesTheTargetWhenTheStepEnds) {
    // The distance is (300, -150), and spread over 3 seconds it gives (100, -50) a second.
    const engine::Vec2 v = aimVelocity({100, 200}, {400, 50}, 3.0f);
    EXPECT_FLOAT_EQ(v.x, 100);
    EXPECT_FLOAT_EQ(v.y, -50);
    EXPECT_EQ(aimVelocity({5, 5}, {5, 5}, 0.5f), engine::Vec2(0, 0));
    // A step of zero length yields no movement instead of a division by zero.
    EXPECT_EQ(aimVelocity({0, 0}, {10, 10}, 0), engine::Vec2(0, 0));
}
