#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace engine {

// The platform's uniform 32-bit random source. Tests and scripts queue the next values; when the
// queue is empty the values are random again.
class Random {
  public:
    static Random& shared();
    uint32_t next();
    void queue(uint32_t value) { queued_.push_back(value); }
    size_t queued() const { return queued_.size(); }
    void reset();

  private:
    friend class Context;
    Random();
    std::deque<uint32_t> queued_;
    std::mt19937 generator_;
};

}  // namespace engine
