#pragma once

namespace bridges {

// Answers of a post and of the posting service's sign-in.
class SocialDelegate {
  public:
    virtual void onSuccessTwitter() {}
    virtual void onFailTwitter() {}
    virtual void onSuccessAuth() {}
    virtual void onFailAuth() {}

  protected:
    SocialDelegate() = default;
    SocialDelegate(const SocialDelegate&) = default;
    SocialDelegate& operator=(const SocialDelegate&) = default;
    // Not virtual: nobody deletes through this base. Drops the registration with SocialModule if
    // this object still holds it, so a destroyed delegate is never called.
    ~SocialDelegate();
};

}  // namespace bridges
