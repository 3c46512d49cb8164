/*
 * Sends posts to the host and passes each answer on to the one registered delegate. An answer that
 * comes while no delegate is set is dropped, so a caller registers before it posts.
 */
#include "bridges/social_module.h"

#include "bridges/host_call.h"

namespace bridges {

SocialDelegate::~SocialDelegate() {
    SocialModule::forget(this);
}

void SocialModule::forget(const SocialDelegate* delegate) {
    // Clears the slot only if it still holds this object; a delegate registered later stays in
    // place when an older one is destroyed.
    if (delegate_ == delegate)
        delegate_ = nullptr;
}

void SocialModule::openTweetDialog1(const char* text, const char* imagePath, const char* link) {
    callHost("tweet", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
             {hostText(text), hostText(imagePath), hostText(link)});
}

void SocialModule::openTweetDialog2(const char* text, const char* imageName) {
    callHost("tweet2", "(Ljava/lang/String;Ljava/lang/String;)V",
             {hostText(text), hostText(imageName)});
}

void SocialModule::onSuccessTwitter() {
    if (delegate_)
        delegate_->onSuccessTwitter();
}

void SocialModule::onFailTwitter() {
    if (delegate_)
        delegate_->onFailTwitter();
}

void SocialModule::onSuccessAuth() {
    if (delegate_)
        delegate_->onSuccessAuth();
}

void SocialModule::onFailAuth() {
    if (delegate_)
        delegate_->onFailAuth();
}

}  // namespace bridges
