/*
 * Asks the host for the display density and passes the answer to the registered delegate, if there
 * is one.
 */
#include "bridges/resource_manager.h"

#include "bridges/jni_requests.h"

namespace bridges {

ResourceDelegate::~ResourceDelegate() {
    ResourceManager::forget(this);
}

void ResourceManager::forget(const ResourceDelegate* delegate) {
    // A delegate that has already been replaced leaves the newer registration in place.
    if (delegate_ == delegate)
        delegate_ = nullptr;
}

void ResourceManager::getDensity() {
    getDensityJni();
}

void ResourceManager::onSuccessDensity(float density) {
    if (delegate_)
        delegate_->onSuccessDensity(density);
}

void ResourceManager::onFailDensity() {
    if (delegate_)
        delegate_->onFailDensity();
}

}  // namespace bridges
