/*
 * Checks how method signatures are parsed and how the channel finds, publishes, withdraws and
 * calls static methods. The parser test needs no engine, while the others run on HostFixture,
 * whose fresh engine brings its own channel, so a method withdrawn in one test is there again in
 * the next. A call takes two steps: the lookup gives an id, and callStaticVoid takes that id with
 * the arguments. Whether a call got through is read from the host's record and the engine log.
 */
#include "host/channel.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "host/host_activity.h"
#include "tests/platform/host/host_fixture.h"

using host::ArgType;

TEST(HostChannelSignatureTest, ParsesWhatTheChannelCarriesAndRefusesTheRest) {
    struct Case {
        const char* signature;
        std::optional<std::vector<ArgType>> params;
    };
    // The accepted rows are void methods taking int, float or String, so (III)V gives three Ints.
    // A returned value, a long, another class, a class name without its semicolon and a missing
    // opening parenthesis give nullopt. ()V gives an empty list, which is a different result from
    // nullopt.
    const std::vector<Case> cases = {
        {"()V", std::vector<ArgType>{}},
        {"(III)V", std::vector<ArgType>{ArgType::Int, ArgType::Int, ArgType::Int}},
        {"(Ljava/lang/String;I)V", std::vector<ArgType>{ArgType::String, ArgType::Int}},
        {"(F)V", std::vector<ArgType>{ArgType::Float}},
        {"(I)I", std::nullopt},
        {"(J)V", std::nullopt},
        {"(Ljava/lang/Object;)V", std::nullopt},
        {"(Ljava/lang/String)V", std::nullopt},
        {"III)V", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::parseSignature(c.signature), c.params) << c.signature;
}

using HostChannelTest = HostFixture;

TEST_F(HostChannelTest, LooksUpByClassNameAndExactSignature) {
    auto& channel = host::Channel::shared();
    EXPECT_TRUE(channel.findStaticMethod(host::kActivityClass, "getPicker", "(III)V"));
    EXPECT_FALSE(channel.findStaticMethod(host::kActivityClass, "getPicker", "(II)V"));
    EXPECT_FALSE(channel.findStaticMethod(host::kActivityClass, "getpicker", "(III)V"));
    EXPECT_FALSE(channel.findStaticMethod("jp/other/Activity", "getPicker", "(III)V"));
}

TEST_F(HostChannelTest, EveryHostMethodIsPublishedWithItsSignature) {
    const std::string s = "Ljava/lang/String;";
    const std::vector<std::pair<const char*, std::string>> methods = {
        {"getPicker", "(III)V"},
        {"deleteTimePicker", "()V"},
        {"getLocation", "()V"},
        {"alarmSetting", "(IIIIIII)V"},
        {"alarmCanceling", "()V"},
        {"tweet", "(" + s + s + s + ")V"},
        {"tweet2", "(" + s + s + ")V"},
        {"getDensity", "()V"},
        {"webView", "(" + s + ")V"},
        {"linkView", "(" + s + ")V"},
        {"setup", "()V"},
        {"sendScreen", "(" + s + ")V"},
        {"sendEvent", "(" + s + s + s + "I)V"},
    };
    for (const auto& [name, sig] : methods)
        EXPECT_TRUE(host::Channel::shared().findStaticMethod(host::kActivityClass, name, sig))
            << name << sig;
}

TEST_F(HostChannelTest, ArgumentsThatDoNotMatchTheSignatureNeverReachTheHost) {
    auto& channel = host::Channel::shared();
    auto id = channel.findStaticMethod(host::kActivityClass, "getPicker", "(III)V");
    ASSERT_TRUE(id);
    // The id is valid, so the refusal has to come from the call itself: first for two arguments
    // where three are due, then for the right count with a String in the third place.
    channel.callStaticVoid(*id, {1, 2});
    channel.callStaticVoid(*id, {1, 2, std::string("3")});
    EXPECT_TRUE(host::HostActivity::shared().calls().empty());
    EXPECT_TRUE(engine::Log::shared().contains("do not match"));
}

TEST_F(HostChannelTest, AWithdrawnMethodIsNotFoundForTheRestOfItsEngine) {
    auto& channel = host::Channel::shared();
    channel.withdraw(host::kActivityClass, "getLocation");
    EXPECT_FALSE(channel.findStaticMethod(host::kActivityClass, "getLocation", "()V"));
    EXPECT_TRUE(channel.findStaticMethod(host::kActivityClass, "getDensity", "()V"));
    {
        // A new engine's channel has every method of the host again.
        engine::testing::FreshEngine next;
        EXPECT_TRUE(
            host::Channel::shared().findStaticMethod(host::kActivityClass, "getLocation", "()V"));
    }
    // The reference was taken before the inner engine existed, so it still names the outer
    // engine's channel, where the withdrawal holds.
    EXPECT_FALSE(channel.findStaticMethod(host::kActivityClass, "getLocation", "()V"));
}

TEST_F(HostChannelTest, PublishRefusesASignatureItCannotCarry) {
    // The lookup that follows proves that a refused publish leaves no entry behind.
    EXPECT_FALSE(host::Channel::shared().publish("x/Y", "m", "(J)V", [](const auto&) {}));
    EXPECT_FALSE(host::Channel::shared().findStaticMethod("x/Y", "m", "(J)V"));
}
