/*
 * Passes tasks from the posting threads to the caller of runPending(), in the order posted, with
 * one mutex guarding both the list and the wake hook.
 */
#include "engine/main_queue.h"

#include "engine/context.h"

namespace engine {

MainQueue& MainQueue::shared() {
    return Context::current().mainQueue();
}

void MainQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Later posts find the loop awake already: it runs the queue before it sleeps again.
    if (tasks_.size() == 1 && wakeHook_)
        wakeHook_();
}

size_t MainQueue::runPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    // The lock is released by now, so a task may call post() without deadlock; its new task lands
    // in tasks_, not in this batch.
    for (auto& t : batch) t();
    return batch.size();
}

size_t MainQueue::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void MainQueue::setWakeHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    wakeHook_ = std::move(hook);
}

void MainQueue::clear() {
    // Declared before the lock, so the tasks are destroyed after the unlock and destructors of
    // captured objects can use the queue.
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(tasks_);
}

}  // namespace engine
