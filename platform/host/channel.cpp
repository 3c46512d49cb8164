/*
 * Holds the table through which a class name, a method name and a JNI signature lead to a handler.
 * Publishing parses the signature once and stores the parameter types beside the handler; a caller
 * then looks the method up and passes the result to the call, which checks the arguments against
 * those types before the handler runs. The first use of the shared channel also fills it with the
 * host activity's methods.
 */
#include "host/channel.h"

#include "engine/context.h"
#include "engine/log.h"
#include "host/host_activity.h"

namespace host {

// "(III)V" leaves "III" and gives three Int entries, while "()V" leaves nothing and gives an empty
// list, which is a valid result and not nullopt. The size test comes first because front() needs a
// character to read.
std::optional<std::vector<ArgType>> parseSignature(std::string_view signature) {
    constexpr std::string_view kString = "Ljava/lang/String;";
    if (signature.size() < 3 || signature.front() != '(' || !signature.ends_with(")V"))
        return std::nullopt;
    std::string_view rest = signature.substr(1, signature.size() - 3);
    std::vector<ArgType> params;
    while (!rest.empty()) {
        if (rest.front() == 'I') {
            params.push_back(ArgType::Int);
            rest.remove_prefix(1);
        } else if (rest.front() == 'F') {
            params.push_back(ArgType::Float);
            rest.remove_prefix(1);
        } else if (rest.starts_with(kString)) {
            params.push_back(ArgType::String);
            rest.remove_prefix(kString.size());
        } else {
            return std::nullopt;
        }
    }
    return params;
}

bool argumentsFit(const std::vector<ArgType>& params, const std::vector<Value>& args) {
    if (params.size() != args.size())
        return false;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool ok =
            (params[i] == ArgType::Int && std::holds_alternative<int>(args[i])) ||
            (params[i] == ArgType::Float && std::holds_alternative<float>(args[i])) ||
            (params[i] == ArgType::String && std::holds_alternative<std::string>(args[i]));
        if (!ok)
            return false;
    }
    return true;
}

Channel& Channel::shared() {
    return engine::Context::current().part<Channel>(
        [] { return std::unique_ptr<Channel>(new Channel); });
}

Channel::Channel() {
    // The channel is still being made here, so neither HostActivity's constructor nor publishOn
    // may ask for Channel::shared().
    HostActivity::shared().publishOn(*this);
}

std::string Channel::keyOf(std::string_view className, std::string_view name,
                           std::string_view signature) {
    // The result reads like "jp/pomuta/app/AppActivity.getPicker(III)V"; the one extra character
    // reserved is the dot. Overloads differ in signature and so get entries of their own.
    std::string key;
    key.reserve(className.size() + name.size() + signature.size() + 1);
    key.append(className).append(".").append(name).append(signature);
    return key;
}

bool Channel::publish(std::string className, std::string name, std::string signature,
                      Handler handler) {
    auto params = parseSignature(signature);
    if (!params) {
        engine::log("HostChannel: refused %s.%s with signature %s", className.c_str(), name.c_str(),
                    signature.c_str());
        return false;
    }
    // Built before the strings are moved into the Method below.
    std::string key = keyOf(className, name, signature);
    // Publishing again swaps the pointer in the table, so a MethodId found earlier still runs the
    // old handler.
    methods_[std::move(key)] = std::make_shared<const Method>(
        Method{std::move(className), std::move(name), std::move(signature), std::move(*params),
               std::move(handler)});
    return true;
}

void Channel::withdraw(std::string_view className, std::string_view name) {
    std::erase_if(methods_, [&](const auto& entry) {
        return entry.second->className == className && entry.second->name == name;
    });
}

std::optional<Channel::MethodId> Channel::findStaticMethod(std::string_view className,
                                                           std::string_view name,
                                                           std::string_view signature) const {
    auto it = methods_.find(keyOf(className, name, signature));
    if (it == methods_.end())
        return std::nullopt;
    return it->second;
}

void Channel::callStaticVoid(const MethodId& method, const std::vector<Value>& args) const {
    if (!method)
        return;
    // Handlers read their arguments by index and type without testing them again, so they depend
    // on this check.
    if (!argumentsFit(method->params, args)) {
        engine::log("HostChannel: %s%s called with arguments that do not match",
                    method->name.c_str(), method->signature.c_str());
        return;
    }
    method->handler(args);
}

}  // namespace host
