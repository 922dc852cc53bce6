// The scene's components by concrete type, in scene order, so that finding the objects of a
// type visits that type's components only, never every component of the scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace hewn {

class Component;

class ComponentIndex {
  public:
    // A component just attached; keeps each list in scene order (object, then component).
    void add(Component& c);
    // Drops these components (sorted by address); runs before the frame frees them.
    void sweep(const std::vector<Component*>& dead);
    void clear();

    // The components whose concrete type converts to the queried type, in scene order, appended
    // to `out`. `converts` tests one instance (a dynamic_cast), once per concrete type.
    void collect(const std::type_info& query, bool (*converts)(Component*),
                 std::vector<Component*>& out) const;

    size_t typeCount() const { return buckets_.size(); }

  private:
    struct Bucket {
        std::vector<Component*> items;
    };
    struct Answer {
        std::vector<int8_t> known;  // per bucket: -1 not known yet, 0 no, 1 yes
        std::vector<size_t> yes;    // the buckets that convert, once none is unknown
        bool settled = false;
    };
    const Answer& answerFor(const std::type_info& query, bool (*converts)(Component*)) const;

    // Keyed by the type's address: a type_index hashes the whole mangled name. The libraries are
    // static, so a type has one address; a second would only split its bucket, and collect
    // merges buckets in scene order anyway.
    std::vector<Bucket> buckets_;
    std::unordered_map<const std::type_info*, size_t> bucketOf_;
    mutable std::unordered_map<const std::type_info*, Answer> answers_;
};

}  // namespace hewn
