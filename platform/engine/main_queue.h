#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed to the main thread. Any thread may post; the director runs the tasks during its
// tick. A task posted while the queue is being run waits for the next tick.
class MainQueue {
  public:
    static MainQueue& shared();
    void post(std::function<void()> task);
    // Runs what was posted before this call; returns how many tasks ran.
    size_t runPending();
    size_t pending() const;
    // Drops every task without running it (director shutdown, the context's end).
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace engine
