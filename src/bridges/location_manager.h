/*
 * Keeps one delegate pointer for the whole program, which links a location request to its later
 * answer.
 */
#pragma once

#include <string>

#include "bridges/location_delegate.h"

namespace bridges {

// One location fix from the host per request.
class LocationManager {
  public:
    LocationManager() = delete;

    // The pointer is not owned, and a new registration replaces the previous one.
    static void setDelegate(LocationDelegate* delegate) { delegate_ = delegate; }
    static LocationDelegate* delegate() { return delegate_; }

    static void getCurrentLocation();

    static void onSuccess(std::string latitude, std::string longitude);
    static void onCancel(int code);

  private:
    // Lets the delegate's destructor call forget().
    friend class LocationDelegate;
    static void forget(const LocationDelegate* delegate);
    static inline LocationDelegate* delegate_ = nullptr;
};

}  // namespace bridges
