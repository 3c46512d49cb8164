#pragma once

#include <string>

namespace bridges {

// Answers of a location request.
class LocationDelegate {
  public:
    // The decimal texts exactly as the host sent them.
    virtual void onSuccess(std::string /*latitude*/, std::string /*longitude*/) {}
    // Code 0: no location.
    virtual void onCancel(int /*code*/) {}

  protected:
    LocationDelegate() = default;
    LocationDelegate(const LocationDelegate&) = default;
    LocationDelegate& operator=(const LocationDelegate&) = default;
    // Not virtual: nobody deletes through this base. Drops the registration with LocationManager if
    // this object still holds it, so a destroyed delegate is never called.
    ~LocationDelegate();
};

}  // namespace bridges
