/*
 * Sends location requests to the host and hands each answer to the registered delegate, or drops
 * it when there is none.
 */
#include "bridges/location_manager.h"

#include "bridges/jni_requests.h"

namespace bridges {

LocationDelegate::~LocationDelegate() {
    LocationManager::forget(this);
}

void LocationManager::forget(const LocationDelegate* delegate) {
    // Another delegate may have registered since, and destroying the old one must not remove it.
    if (delegate_ == delegate)
        delegate_ = nullptr;
}

void LocationManager::getCurrentLocation() {
    getLocationJni();
}

void LocationManager::onSuccess(std::string latitude, std::string longitude) {
    if (delegate_)
        delegate_->onSuccess(latitude, longitude);
}

void LocationManager::onCancel(int code) {
    if (delegate_)
        delegate_->onCancel(code);
}

}  // namespace bridges
