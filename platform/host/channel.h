#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"

namespace host {

enum class ArgType { Int, Float, String };

// Parameter types of a static void method's JNI signature such as "(IIIIIII)V" or
// "(Ljava/lang/String;)V"; nullopt for anything the channel cannot carry.
std::optional<std::vector<ArgType>> parseSignature(std::string_view signature);
// True when the arguments are, in number and type, what the parameters ask for.
bool argumentsFit(const std::vector<ArgType>& params, const std::vector<Value>& args);

// The one seam between the native side and the host activity: static void methods published
// by class, name and signature, looked up afresh at each call as the device's JNI would be.
// Main thread only.
class Channel {
  public:
    using Handler = std::function<void(const std::vector<Value>& args)>;

    struct Method {
        std::string className;
        std::string name;
        std::string signature;
        std::vector<ArgType> params;
        Handler handler;
    };
    // Stays valid for the call even if the method is withdrawn meanwhile.
    using MethodId = std::shared_ptr<const Method>;

    static Channel& shared();

    // False (and logged) when the signature is not one the channel can carry. Publishing the
    // same class, name and signature again replaces the handler.
    bool publish(std::string className, std::string name, std::string signature, Handler handler);
    // Makes later look-ups of every signature of this method fail.
    void withdraw(std::string_view className, std::string_view name);

    // nullopt when the class has no static method of that name and exact signature.
    std::optional<MethodId> findStaticMethod(std::string_view className, std::string_view name,
                                             std::string_view signature) const;
    // Arguments that do not match the signature are refused with a log line; the host never
    // sees them.
    void callStaticVoid(const MethodId& method, const std::vector<Value>& args) const;

  private:
    Channel();
    static std::string keyOf(std::string_view className, std::string_view name,
                             std::string_view signature);
    std::map<std::string, MethodId, std::less<>> methods_;
};

}  // namespace host
