#pragma once

namespace bridges {

// Answers of a display density request.
class ResourceDelegate {
  public:
    virtual void onSuccessDensity(float /*density*/) {}
    virtual void onFailDensity() {}

  protected:
    ResourceDelegate() = default;
    ResourceDelegate(const ResourceDelegate&) = default;
    ResourceDelegate& operator=(const ResourceDelegate&) = default;
    // Not virtual: nobody deletes through this base. Drops the registration with ResourceManager if
    // this object still holds it, so a destroyed delegate is never called.
    ~ResourceDelegate();
};

}  // namespace bridges
