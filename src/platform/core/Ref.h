// Weak references to scene objects and components: false once the target is destroyed.
#pragma once

#include <memory>

#include "platform/core/BlockPool.h"

namespace hewn {

// Each object and component owns one of these; destroying it expires every Ref.
using LifeToken = std::shared_ptr<int>;
inline LifeToken makeLifeToken() {
    return std::allocate_shared<int>(pool::Allocator<int>{}, 0);
}

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* ptr, const LifeToken& life) : ptr_(ptr), life_(life) {
        if (!ptr) life_.reset();
    }
    template <class U>
    Ref(const Ref<U>& other)  // upcast
        : ptr_(other.ptr_), life_(other.life_) {}

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    // Same target (both expired counts as equal too).
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

  private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::weak_ptr<int> life_;
};

}  // namespace hewn
