// The scene's per-type component lists.
#include "platform/core/ComponentIndex.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace hewn {

namespace {
// Scene order: objects in creation order, each object's components in the order they came.
bool before(const Component* a, const Component* b) {
    const uint64_t oa = a->gameObject().sceneOrder(), ob = b->gameObject().sceneOrder();
    return oa != ob ? oa < ob : a->orderInObject() < b->orderInObject();
}
}  // namespace

void ComponentIndex::add(Component& c) {
    auto [it, fresh] = bucketOf_.try_emplace(std::type_index(typeid(c)), buckets_.size());
    if (fresh) buckets_.emplace_back();
    std::vector<Component*>& items = buckets_[it->second].items;
    // Almost always the newest: a component added later to an older object goes in its place.
    if (items.empty() || before(items.back(), &c))
        items.push_back(&c);
    else
        items.insert(std::upper_bound(items.begin(), items.end(), &c, before), &c);
}

void ComponentIndex::sweep() {
    for (Bucket& b : buckets_) std::erase_if(b.items, [](Component* c) { return c->destroyed(); });
}

void ComponentIndex::clear() {
    buckets_.clear();
    bucketOf_.clear();
    answers_.clear();
}

void ComponentIndex::collect(std::type_index query, bool (*converts)(Component*),
                             std::vector<Component*>& out) const {
    std::vector<int8_t>& known = answers_[query];
    known.resize(buckets_.size(), -1);
    const size_t start = out.size();
    int lists = 0;
    for (size_t i = 0; i < buckets_.size(); ++i) {
        const std::vector<Component*>& items = buckets_[i].items;
        if (items.empty()) continue;  // its answer waits for an instance to test
        if (known[i] < 0) known[i] = converts(items.front()) ? 1 : 0;
        if (!known[i]) continue;
        out.insert(out.end(), items.begin(), items.end());
        ++lists;
    }
    if (lists > 1) std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), before);
}

}  // namespace hewn
