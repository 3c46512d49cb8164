#include "script.h"

namespace desktop {

// For Text the engine's own name is replaced; the other types keep the name the engine gives them.
const char* storeTypeName(engine::Store::Type type) {
    return type == engine::Store::Type::Text ? "string" : engine::Store::typeName(type);
}

// The reverse of storeTypeName(); nullopt for a word that names no type.
std::optional<engine::Store::Type> storeTypeFromName(std::string_view name) {
    if (name == "string")
        return engine::Store::Type::Text;
    const auto type = engine::Store::typeFromName(name);
    // The engine's own word for Text is refused, which leaves "string" as the one spelling a
    // script can use.
    return type == engine::Store::Type::Text ? std::nullopt : type;
}

// "a bool", "an int": for failure lines that name a stored type.
std::string storeTypeWithArticle(engine::Store::Type type) {
    // Int is the one name that starts with a vowel; bool, float, double and string take "a".
    return (type == engine::Store::Type::Int ? "an " : "a ") + std::string(storeTypeName(type));
}

}  // namespace desktop
