/*
 * Checks that parseJson() accepts exactly one JSON value, from a string or a stream, and reports
 * success by an empty error text.
 */
#include "engine/json_read.h"

#include <gtest/gtest.h>

#include <sstream>

// picojson throws for a number beyond a double wherever it stands; the reading is total.
TEST(EngineJsonRead, TextThatIsNotOneJsonValueGivesAnErrorAndNull) {
    for (const char* text : {R"({"x":1e400})", R"({"x":-1e400})", "[1e999", "1e400 trailing", "",
                             "{", R"({"a":1} x)", "[1,]"}) {
        // Starts as a number, so the null below must come from the failed parse.
        picojson::value out(1.0);
        EXPECT_FALSE(engine::parseJson(text, out).empty()) << text;
        EXPECT_TRUE(out.is<picojson::null>()) << text;
    }
    std::istringstream in(R"({"x": [1e400]})");
    picojson::value out;
    EXPECT_FALSE(engine::parseJson(in, out).empty());
}

TEST(EngineJsonRead, AWholeValueIsRead) {
    picojson::value out;
    EXPECT_EQ(engine::parseJson(R"({"x":1e308,"y":[1e-400,"a"]})", out), "");
    ASSERT_TRUE(out.is<picojson::object>());
    EXPECT_EQ(out.get("x").get<double>(), 1e308);
    // Too small for a double, 1e-400 reads as zero and is no error.
    EXPECT_EQ(out.get("y").get<picojson::array>()[0].get<double>(), 0.0);
}
