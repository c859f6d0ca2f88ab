#pragma once
// Guards an object that a bus output observer calls into from a writer's thread: a call still
// in the observer when the object goes away finishes first (release waits for it), and a call
// that comes later finds the object gone and does nothing. The observer holds the guard by
// shared pointer, so the guard outlives the object it names.
#include <mutex>

namespace hidlink {

template <class Owner> class ObserverGuard {
public:
    explicit ObserverGuard(Owner* owner) : owner_(owner) {}
    ObserverGuard(const ObserverGuard&) = delete;
    ObserverGuard& operator=(const ObserverGuard&) = delete;

    // Runs fn(owner) with the guard held, one call at a time; nothing once the owner has gone.
    template <class Fn> void withOwner(Fn&& fn) {
        const std::lock_guard lock(mutex_);
        if (owner_ != nullptr) {
            fn(*owner_);
        }
    }

    // The owner is going: waits for a call in progress; later calls find it gone.
    void release() {
        const std::lock_guard lock(mutex_);
        owner_ = nullptr;
    }

private:
    std::mutex mutex_;
    Owner* owner_;
};

} // namespace hidlink
