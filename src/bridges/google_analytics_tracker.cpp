/*
 * Sends analytics calls to the host activity through callHost, converting each C string to a
 * std::string first.
 */
#include "bridges/google_analytics_tracker.h"

#include "bridges/host_call.h"

namespace bridges {

void GoogleAnalyticsTracker::setup() {
    callHost("setup", "()V", {});
}

void GoogleAnalyticsTracker::sendScreen(const char* name) {
    callHost("sendScreen", "(Ljava/lang/String;)V", {hostText(name)});
}

void GoogleAnalyticsTracker::sendEvent(const char* category, const char* action, const char* label,
                                       int value) {
    // Three strings and then an int, as the signature declares; the method is looked up by name
    // and signature together.
    callHost("sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
             {hostText(category), hostText(action), hostText(label), value});
}

}  // namespace bridges
