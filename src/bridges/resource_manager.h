/*
 * Keeps one program-wide delegate pointer and declares the density request with its success and
 * failure answers; the class cannot be instantiated.
 */
#pragma once

#include "bridges/resource_delegate.h"

namespace bridges {

// The display density from the host.
class ResourceManager {
  public:
    ResourceManager() = delete;

    // Stores the bare pointer without taking ownership; null clears the registration.
    static void setDelegate(ResourceDelegate* delegate) { delegate_ = delegate; }
    static ResourceDelegate* delegate() { return delegate_; }

    static void getDensity();

    static void onSuccessDensity(float density);
    static void onFailDensity();

  private:
    friend class ResourceDelegate;
    static void forget(const ResourceDelegate* delegate);
    static inline ResourceDelegate* delegate_ = nullptr;
};

}  // namespace bridges
