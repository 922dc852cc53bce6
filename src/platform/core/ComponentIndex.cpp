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
    auto [it, fresh] = bucketOf_.try_emplace(&typeid(c), buckets_.size());
    if (fresh) {
        buckets_.emplace_back();
        for (auto& [query, answer] : answers_) answer.settled = false;  // a type to ask about
    }
    std::vector<Component*>& items = buckets_[it->second].items;
    // Almost always the newest: a component added later to an older object goes in its place.
    if (items.empty() || before(items.back(), &c))
        items.push_back(&c);
    else
        items.insert(std::upper_bound(items.begin(), items.end(), &c, before), &c);
}

void ComponentIndex::sweep(const std::vector<Component*>& dead) {
    // Each found where scene order puts it in its type's list: no reading of the others.
    for (Component* c : dead) {
        auto at = bucketOf_.find(&typeid(*c));
        if (at == bucketOf_.end()) continue;
        std::vector<Component*>& items = buckets_[at->second].items;
        auto it = std::lower_bound(items.begin(), items.end(), c, before);
        if (it == items.end() || *it != c) it = std::find(items.begin(), items.end(), c);
        if (it != items.end()) items.erase(it);
    }
}

void ComponentIndex::clear() {
    buckets_.clear();
    bucketOf_.clear();
    answers_.clear();
}

const ComponentIndex::Answer& ComponentIndex::answerFor(const std::type_info& query,
                                                        bool (*converts)(Component*)) const {
    Answer& a = answers_[&query];
    if (a.settled) return a;
    a.known.resize(buckets_.size(), -1);
    a.yes.clear();
    a.settled = true;
    for (size_t i = 0; i < buckets_.size(); ++i) {
        const std::vector<Component*>& items = buckets_[i].items;
        // A bucket's answer waits for an instance to test.
        if (a.known[i] < 0 && !items.empty()) a.known[i] = converts(items.front()) ? 1 : 0;
        if (a.known[i] < 0) a.settled = false;
        if (a.known[i] > 0) a.yes.push_back(i);
    }
    return a;
}

void ComponentIndex::collect(const std::type_info& query, bool (*converts)(Component*),
                             std::vector<Component*>& out) const {
    const Answer& a = answerFor(query, converts);
    const size_t start = out.size();
    int lists = 0;
    for (size_t i : a.yes) {
        const std::vector<Component*>& items = buckets_[i].items;
        if (items.empty()) continue;
        out.insert(out.end(), items.begin(), items.end());
        ++lists;
    }
    if (lists > 1) std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), before);
}

}  // namespace hewn
