#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Reference-counted base of nodes, actions and other engine objects. A new object starts with a
// count of 1 owned by its creator; factories hand it to the autorelease pool, so whoever wants to
// keep it calls retain (adding it to a parent does).
class Ref {
  public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    void release();
    // Releases the object when the pool is drained after the current frame.
    Ref* autorelease();
    int referenceCount() const { return refCount_; }

    // Shared flag cleared when the object is destroyed; weak handles watch it.
    const std::shared_ptr<bool>& aliveFlag() const;

  private:
    int refCount_ = 1;
    mutable std::shared_ptr<bool> alive_;
};

// Releases autoreleased objects once per frame (the director drains it after each tick).
class AutoreleasePool {
  public:
    static AutoreleasePool& shared();
    void add(Ref* ref) { objects_.push_back(ref); }
    void drain();
    bool contains(const Ref* ref) const;
    size_t size() const { return objects_.size(); }

  private:
    std::vector<Ref*> objects_;
};

// An owning pointer: retains on copy, releases on destruction.
template <typename T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit from raw pointer is the point
        if (p_)
            p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() {
        if (p_)
            p_->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

  private:
    T* p_ = nullptr;
};

// A non-owning handle that turns null once its target is destroyed. Callbacks that may outlive
// their target (timers, HTTP answers, host answers) hold one and drop the call when it is null.
// Only the main thread may resolve it.
template <typename T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(T* p) : p_(p), alive_(p ? p->aliveFlag() : nullptr) {}  // NOLINT
    T* get() const { return (alive_ && *alive_) ? p_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return get() == nullptr; }

  private:
    T* p_ = nullptr;
    std::shared_ptr<bool> alive_;
};

// Hands a new object to the pool, as the engine's factories do: `return autoreleased(new T(...))`.
template <typename T>
T* autoreleased(T* p) {
    p->autorelease();
    return p;
}

}  // namespace engine
