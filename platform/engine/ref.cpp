/*
 * Counts references to engine objects and deletes an object when its count reaches zero;
 * autoreleased ones wait in the current context's pool, which gives up one count per entry when
 * drained.
 */
#include "engine/ref.h"

#include <algorithm>
#include <cassert>

#include "engine/context.h"

namespace engine {

Ref::~Ref() {
    if (alive_)
        *alive_ = false;
}

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0)
        delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::shared().add(this);
    return this;
}

// Made on first request, so an object that no weak handle watches needs no flag.
const std::shared_ptr<bool>& Ref::aliveFlag() const {
    if (!alive_)
        alive_ = std::make_shared<bool>(true);
    return alive_;
}

AutoreleasePool& AutoreleasePool::shared() {
    return Context::current().autoreleasePool();
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease more; those wait for the next
    // drain.
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* r : batch) r->release();
}

bool AutoreleasePool::contains(const Ref* ref) const {
    return std::find(objects_.begin(), objects_.end(), ref) != objects_.end();
}

}  // namespace engine
