// A move-only callable kept in place, never on the heap: for callbacks handed to routines that
// start every few frames (a log's flights), whose captures are too big for std::function's room.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace hewn {

// Type-erases a callable into a fixed buffer inside the object. The converting constructor builds
// the callable in room_ and records two function pointers that still know its type: one calls it,
// the other moves or destroys it. A non-null call_ marks a held callable, and moves, destruction
// and the bool test all rely on it.
template <class Sig, std::size_t Size = 96>
class InlineFunction;

template <class R, class... A, std::size_t Size>
class InlineFunction<R(A...), Size> {
  public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}
    // Excluding InlineFunction itself stops this template from wrapping a non-const InlineFunction
    // lvalue, which it would match better than the deleted copy constructor.
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> &&
                                       std::is_invocable_r_v<R, D&, A...>>>
    InlineFunction(
        F&& f) {  // NOLINT(google-explicit-constructor): a lambda converts, as to std::function
        static_assert(sizeof(D) <= Size, "captures too big for an InlineFunction: raise its size");
        static_assert(alignof(D) <= alignof(std::max_align_t));
        static_assert(std::is_nothrow_move_constructible_v<D>);
        new (room_) D(std::forward<F>(f));
        call_ = [](void* p, A&&... a) -> R { return (*static_cast<D*>(p))(std::forward<A>(a)...); };
        // With a null target this only destroys, as reset() needs; otherwise the source is moved
        // out and then destroyed, leaving no object in its room.
        move_ = [](void* to, void* from) noexcept {
            if (to) new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        };
    }
    InlineFunction(InlineFunction&& o) noexcept { take(o); }
    InlineFunction& operator=(InlineFunction&& o) noexcept {
        if (this != &o) {
            reset();
            take(o);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { reset(); }

    explicit operator bool() const { return call_ != nullptr; }
    R operator()(A... a) { return call_(room_, std::forward<A>(a)...); }

  private:
    // Expects this side to be empty, since it builds over room_ without destroying anything; move
    // assignment therefore calls reset() first.
    void take(InlineFunction& o) noexcept {
        if (!o.call_) return;
        o.move_(room_, o.room_);
        call_ = std::exchange(o.call_, nullptr);
        move_ = std::exchange(o.move_, nullptr);
    }
    void reset() noexcept {
        if (!call_) return;
        move_(nullptr, room_);
        call_ = nullptr;
        move_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char room_[Size];
    R (*call_)(void*, A&&...) = nullptr;
    void (*move_)(void*, void*) noexcept = nullptr;
};

}  // namespace hewn
