// Scene object ownership, the tick phases and end-of-frame destruction.
#include "platform/core/Scene.h"

#include <algorithm>
#include <exception>

#include "platform/core/Engine.h"

namespace hewn {

Scene::~Scene() {
    unloadAll();
}

void Scene::unloadAll() {
    for (auto& o : objects_) o->survivesLoad_ = false;
    unloadAllButSurvivors();
}

// A callback that throws reports the error on the log and the frame goes on.
template <class F>
void Scene::guarded(Component& c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        engine_.log().error(std::string(c.typeName()) + "." + what + ": " + e.what());
    }
}

GameObject& Scene::createDetached(std::string name) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    objects_.back()->sceneOrder_ = nextObjectOrder_++;
    return *objects_.back();
}

GameObject& Scene::createObject(std::string name, Transform* parent) {
    GameObject& o = createDetached(std::move(name));
    if (parent) o.transform().setParent(parent, false);
    o.refreshActive(parent ? parent->gameObject().activeInHierarchy() : true);
    return o;
}

void Scene::activateComponent(Component& c) {
    if (c.destroyed_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded(c, "awake", [&] { c.awake(); });
    }
    if (!c.enabled_ || !c.owner_->activeInHierarchy() || c.enabledCalled_) return;
    c.enabledCalled_ = true;
    guarded(c, "onEnable", [&] { c.onEnable(); });
    queueStart(c);
}

void Scene::deactivateComponent(Component& c, bool objectDeactivated) {
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        guarded(c, "onDisable", [&] { c.onDisable(); });
    }
    if (objectDeactivated) engine_.routines().stopOwnedBy(c);
}

void Scene::queueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void Scene::flushStarts() {
    // start() may place new objects, whose starts join the end of this queue.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        startQueue_[i] = nullptr;
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        guarded(*c, "start", [&] { c->start(); });
    }
    startQueue_.clear();
}

void Scene::fixedTick() {
    for (size_t i = 0, n = fixedTicking_.size(); i < n; ++i) {
        Component* c = fixedTicking_[i];
        if (c->started_ && c->isActiveAndEnabled())
            guarded(*c, "fixedUpdate", [&] { c->fixedUpdate(); });
    }
}

void Scene::frameTick() {
    for (size_t i = 0, n = frameTicking_.size(); i < n; ++i) {
        Component* c = frameTicking_[i];
        if (c->started_ && c->isActiveAndEnabled()) guarded(*c, "update", [&] { c->update(); });
    }
}

void Scene::lateTick() {
    for (size_t i = 0, n = lateTicking_.size(); i < n; ++i) {
        Component* c = lateTicking_[i];
        if (c->started_ && c->isActiveAndEnabled())
            guarded(*c, "lateUpdate", [&] { c->lateUpdate(); });
    }
}

void Scene::destroy(GameObject& obj) {
    if (obj.pendingDestroy_) return;
    markDestroyed(obj);
}

void Scene::markDestroyed(GameObject& obj) {
    obj.pendingDestroy_ = true;
    anyDestroyed_ = true;
    doomed_.push_back(&obj);
    for (Transform* k : obj.transform().children()) markDestroyed(k->gameObject());
}

void Scene::destroy(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    anyDestroyed_ = true;
    doomed_.push_back(&c.gameObject());
}

void Scene::keepOnLoad(GameObject& obj) {
    if (obj.transform().parent()) {
        engine_.log().warning("keepOnLoad only works for root objects: " + obj.name());
        return;
    }
    obj.survivesLoad_ = true;
}

void Scene::destroyPending() {
    if (!anyDestroyed_) return;
    // Callbacks first, while every object of the batch still exists, in creation order, without
    // a walk over every object. Those marked by the callbacks join the same pass, earlier ones
    // too: none is freed without its callbacks (a routine of its would outlive it). An object
    // met twice is harmless, its components' callbacks run once.
    auto later = [](const GameObject* a, const GameObject* b) {
        return a->sceneOrder_ > b->sceneOrder_;
    };
    std::vector<GameObject*> next;
    size_t queued = 0;
    for (;;) {
        for (; queued < doomed_.size(); ++queued) {
            next.push_back(doomed_[queued]);
            std::push_heap(next.begin(), next.end(), later);
        }
        if (next.empty()) break;
        std::pop_heap(next.begin(), next.end(), later);
        GameObject& o = *next.back();
        next.pop_back();
        runDestroyCallbacks(o);
    }
    eraseDestroyed();
}

void Scene::runDestroyCallbacks(GameObject& o) {
    for (size_t k = 0; k < o.components_.size(); ++k) {
        Component& c = *o.components_[k];
        if (!o.pendingDestroy_ && !c.destroyed_) continue;
        c.destroyed_ = true;
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            guarded(c, "onDisable", [&] { c.onDisable(); });
        }
        if (c.awoken_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
        c.awoken_ = false;
        engine_.routines().stopOwnedBy(c);
        engine_.routines().cancelInvokesOf(c);
        c.life_.reset();
    }
}

void Scene::eraseDestroyed() {
    anyDestroyed_ = false;
    // What is freed, as sorted pointers: the lists below are tested by address, not by reading
    // each of the scene's components and objects (thousands of cache misses for one log).
    std::vector<Component*> dead;
    std::vector<GameObject*> gone;
    for (GameObject* o : doomed_) {
        if (o->pendingDestroy_) gone.push_back(o);
        for (auto& c : o->components_)
            if (c->destroyed_) dead.push_back(c.get());
    }
    auto settle = [](auto& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    settle(dead);
    settle(gone);
    auto isDead = [&dead](Component* c) { return std::binary_search(dead.begin(), dead.end(), c); };
    index_.sweep(dead);
    componentCount_ -= dead.size();
    if (!dead.empty()) {
        std::erase_if(fixedTicking_, isDead);
        std::erase_if(frameTicking_, isDead);
        std::erase_if(lateTicking_, isDead);
        std::erase_if(startQueue_, [&](Component* c) { return c && isDead(c); });
    }
    // Only the objects marked (some more than once) have anything to drop.
    for (GameObject* o : doomed_) {
        if (o->pendingDestroy_) {
            o->life_.reset();
            continue;
        }
        std::erase_if(o->components_, [](auto& c) { return c->destroyed_; });
    }
    // Detach dead objects from living parents, then free them.
    for (GameObject* o : gone) {
        Transform* p = o->transform().parent();
        if (p && !p->gameObject().pendingDestroy_) {
            auto& sib = p->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), &o->transform()), sib.end());
        }
    }
    doomed_.clear();
    if (gone.empty()) return;
    // Objects stay in creation order: nothing before the oldest dead one moves.
    uint64_t oldest = UINT64_MAX;
    for (const GameObject* o : gone) oldest = std::min(oldest, o->sceneOrder_);
    auto from = std::lower_bound(objects_.begin(), objects_.end(), oldest,
                                 [](const std::unique_ptr<GameObject>& o, uint64_t order) {
                                     return o->sceneOrder_ < order;
                                 });
    objects_.erase(std::remove_if(from, objects_.end(),
                                  [&gone](const std::unique_ptr<GameObject>& o) {
                                      return std::binary_search(gone.begin(), gone.end(), o.get());
                                  }),
                   objects_.end());
}

void Scene::unloadAllButSurvivors() {
    for (auto& o : objects_) {
        GameObject& root = o->transform().root().gameObject();
        if (!root.survivesLoad_ && !o->pendingDestroy_) markDestroyed(*o);
    }
    // Whole frames of destruction can cascade (onDestroy placing objects); settle them all.
    for (int guard = 0; anyDestroyed_ && guard < 8; ++guard) destroyPending();
    startQueue_.clear();
    // The survivors' starts queue again in the order the scene took their components in.
    std::vector<Component*> all;
    all.reserve(componentCount_);
    for (auto& o : objects_)
        for (auto& c : o->components_) all.push_back(c.get());
    std::sort(all.begin(), all.end(), [](const Component* a, const Component* b) {
        return a->registration_ < b->registration_;
    });
    for (Component* c : all) c->startQueued_ = false;
    for (Component* c : all)
        if (c->enabledCalled_ && !c->started_) queueStart(*c);
}

GameObject* Scene::find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    std::string_view first = nameOrPath.substr(0, slash);
    for (auto& o : objects_) {
        if (o->pendingDestroy_ || !o->activeInHierarchy() || o->name() != first) continue;
        if (slash == std::string_view::npos) return o.get();
        if (o->transform().parent()) continue;
        if (Transform* t = o->transform().find(nameOrPath.substr(slash + 1)))
            return &t->gameObject();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->pendingDestroy_) out.push_back(o.get());
    return out;
}

}  // namespace hewn
