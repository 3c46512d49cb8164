#pragma once

namespace bridges {

// Analytics through the host: started once at launch, then screens and events.
class GoogleAnalyticsTracker {
  public:
    GoogleAnalyticsTracker() = delete;

    static void setup();
    static void sendScreen(const char* name);
    static void sendEvent(const char* category, const char* action, const char* label, int value);
};

}  // namespace bridges
