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
    // Called by post(), on the posting thread, when a task arrives in an empty queue: how a loop
    // that sleeps while nothing is due learns that there is work. It runs under the queue's lock
    // (so once this returns with null, no call is under way) and must not touch the queue. Null
    // for none.
    void setWakeHook(std::function<void()> hook);

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    std::function<void()> wakeHook_;
};

}  // namespace engine
