#pragma once

#include "bridges/social_delegate.h"

namespace bridges {

// Posting to Twitter through the host.
class SocialModule {
  public:
    SocialModule() = delete;

    static void setDelegate(SocialDelegate* delegate) { delegate_ = delegate; }
    static SocialDelegate* delegate() { return delegate_; }

    // A post with an image the app stored (a screenshot).
    static void openTweetDialog1(const char* text, const char* imagePath, const char* link);
    // A post with a packaged image; the text already holds the link.
    static void openTweetDialog2(const char* text, const char* imageName);

    static void onSuccessTwitter();
    static void onFailTwitter();
    static void onSuccessAuth();
    static void onFailAuth();

  private:
    friend class SocialDelegate;
    static void forget(const SocialDelegate* delegate);
    static inline SocialDelegate* delegate_ = nullptr;
};

}  // namespace bridges
