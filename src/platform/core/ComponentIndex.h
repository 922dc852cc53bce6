// The scene's components by concrete type, in scene order, so that finding the objects of a
// type visits that type's components only, never every component of the scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hewn {

class Component;

class ComponentIndex {
  public:
    // A component just attached; keeps each list in scene order (object, then component).
    void add(Component& c);
    // Drops every destroyed component; runs before the frame frees them.
    void sweep();
    void clear();

    // The components whose concrete type converts to the queried type, in scene order, appended
    // to `out`. `converts` tests one instance (a dynamic_cast), once per concrete type.
    void collect(std::type_index query, bool (*converts)(Component*),
                 std::vector<Component*>& out) const;

    size_t typeCount() const { return buckets_.size(); }

  private:
    struct Bucket {
        std::vector<Component*> items;
    };
    std::vector<Bucket> buckets_;
    std::unordered_map<std::type_index, size_t> bucketOf_;
    // Per queried type, for each bucket: -1 not known yet, 0 no, 1 yes.
    mutable std::unordered_map<std::type_index, std::vector<int8_t>> answers_;
};

}  // namespace hewn
