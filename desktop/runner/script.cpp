/*
 * Keeps the rules of each script command in a constant table and translates between store types
 * and the names scripts use for them. opTraits() indexes the table with the number of the Op, so
 * rows must stand in enum order, which is checked while compiling. The type names come from
 * engine::Store except for Text, which scripts call "string"; both directions make that same
 * exception.
 */
#include "runner/script.h"

#include <iterator>

namespace desktop {
namespace {
// In the order of Op, which the static_assert below holds it to.
constexpr OpTraits kOps[] = {
    {Op::Tz, OpGroup::SetUp, false, false},
    {Op::Now, OpGroup::SetUp, false, false},
    {Op::Frame, OpGroup::SetUp, false, false},
    {Op::Set, OpGroup::SetUp, false, false},
    {Op::Random, OpGroup::SetUp, false, true},
    {Op::NetworkUp, OpGroup::SetUp, false, false},
    {Op::NetworkDown, OpGroup::SetUp, false, false},
    {Op::ServiceConfig, OpGroup::SetUp, false, false},
    {Op::ServiceWeather, OpGroup::SetUp, false, false},
    {Op::ServiceTalkCount, OpGroup::SetUp, false, false},
    {Op::ServiceTalk, OpGroup::SetUp, false, false},
    {Op::ServiceTalkDefault, OpGroup::SetUp, false, false},
    {Op::ServiceFail, OpGroup::SetUp, false, false},
    {Op::ServiceOk, OpGroup::SetUp, false, false},
    {Op::ServiceRaw, OpGroup::SetUp, false, false},
    {Op::HostAutoLocation, OpGroup::SetUp, false, false},
    {Op::HostAutoLocationOff, OpGroup::SetUp, false, false},
    {Op::HostAutoDensity, OpGroup::SetUp, false, false},
    {Op::HostAutoDensityOff, OpGroup::SetUp, false, false},
    {Op::Launch, OpGroup::SetUp, false, false},
    {Op::Advance, OpGroup::Act, true, false},
    {Op::Tap, OpGroup::Act, true, false},
    {Op::TapImage, OpGroup::Act, true, false},
    {Op::TapTag, OpGroup::Act, true, false},
    {Op::TapCell, OpGroup::Act, true, false},
    {Op::KeyBack, OpGroup::Act, true, false},
    {Op::Background, OpGroup::Act, true, false},
    {Op::Foreground, OpGroup::Act, true, false},
    {Op::Restart, OpGroup::Act, true, true},
    {Op::HostPicker, OpGroup::Act, true, false},
    {Op::HostPickerCancel, OpGroup::Act, true, false},
    {Op::HostLocation, OpGroup::Act, true, false},
    {Op::HostLocationCancel, OpGroup::Act, true, false},
    {Op::HostTweet, OpGroup::Act, true, false},
    {Op::HostAuth, OpGroup::Act, true, false},
    {Op::HostDensity, OpGroup::Act, true, false},
    {Op::HostDensityFail, OpGroup::Act, true, false},
    {Op::HostClear, OpGroup::Act, false, false},
    {Op::Screenshot, OpGroup::Act, true, false},
    {Op::DumpStore, OpGroup::Dump, false, true},
    {Op::DumpTree, OpGroup::Dump, false, true},
    {Op::DumpHost, OpGroup::Dump, false, true},
    {Op::DumpLog, OpGroup::Dump, false, true},
    {Op::ExpectScene, OpGroup::Expect, false, true},
    {Op::ExpectStore, OpGroup::Expect, false, true},
    {Op::ExpectStoreMissing, OpGroup::Expect, false, true},
    {Op::ExpectText, OpGroup::Expect, false, true},
    {Op::ExpectNoText, OpGroup::Expect, false, true},
    {Op::ExpectTextContains, OpGroup::Expect, false, true},
    {Op::ExpectNoTextContains, OpGroup::Expect, false, true},
    {Op::ExpectImage, OpGroup::Expect, false, true},
    {Op::ExpectNoImage, OpGroup::Expect, false, true},
    {Op::ExpectNode, OpGroup::Expect, false, true},
    {Op::ExpectLog, OpGroup::Expect, false, true},
    {Op::ExpectNoLog, OpGroup::Expect, false, true},
    {Op::ExpectHost, OpGroup::Expect, false, true},
    {Op::ExpectHostCount, OpGroup::Expect, false, true},
    {Op::ExpectMessagebox, OpGroup::Expect, false, true},
    {Op::ExpectNoMessagebox, OpGroup::Expect, false, true},
    {Op::ExpectAudio, OpGroup::Expect, false, true},
    {Op::ExpectAdCount, OpGroup::Expect, false, true},
    {Op::ExpectAdBanner, OpGroup::Expect, false, true},
    {Op::ExpectLayout, OpGroup::Expect, false, true},
    {Op::ExpectEnded, OpGroup::Expect, false, true},
};

// Works because Op has no explicit values and so counts up from 0: row i must carry Op(i). Two
// swapped rows, or one left out in the middle, stop the build instead of giving commands each
// other's rules.
constexpr bool inOrder() {
    for (size_t i = 0; i < std::size(kOps); ++i)
        if (kOps[i].op != Op(i))
            return false;
    // The loop sees only the rows that exist, so rows missing at the end would pass it; the size
    // catches them. An Op added after ExpectEnded needs this line changed too.
    return std::size(kOps) == size_t(Op::ExpectEnded) + 1;
}
static_assert(inOrder(), "one entry per Op, in its order, ExpectEnded last");
}  // namespace

// There is no range check, so op must be a declared enumerator. The reference points into the
// static table and stays valid for the whole run.
const OpTraits& opTraits(Op op) {
    return kOps[static_cast<size_t>(op)];
}

const char* storeTypeName(engine::Store::Type type) {
    return type == engine::Store::Type::Text ? "string" : engine::Store::typeName(type);
}

std::optional<engine::Store::Type> storeTypeFromName(std::string_view name) {
    if (name == "string")
        return engine::Store::Type::Text;
    const auto type = engine::Store::typeFromName(name);
    // The engine's own name for Text is refused, which leaves "string" as its one spelling in
    // scripts. An empty result does not equal Text and is passed on as it is.
    return type == engine::Store::Type::Text ? std::nullopt : type;
}

// "a bool", "an int": for failure lines that name a stored type.
std::string storeTypeWithArticle(engine::Store::Type type) {
    // Of the names in use only "int" starts with a vowel; a new type whose name does would have to
    // be added here.
    return (type == engine::Store::Type::Int ? "an " : "a ") + std::string(storeTypeName(type));
}

}  // namespace desktop
