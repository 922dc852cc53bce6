// Component types by name, with their field tables; scene files create components through it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace hewn {

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component*)> self;  // the most-derived object, for field access
    std::vector<FieldInfo> fields;
    std::unique_ptr<Component> sample;      // one instance, to test what a ref may point at
    std::vector<OperationInfo> operations;  // named operations that data may call
    // Whether the type overrides any trigger / collision callback: physics skips pairs that
    // nobody on either side would hear about.
    bool hearsTriggers = true;
    bool hearsCollisions = true;
    const FieldInfo* field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const OperationInfo* operation(std::string_view n) const {
        for (auto& o : operations)
            if (o.name == n) return &o;
        return nullptr;
    }
};

class ComponentRegistry {
  public:
    // T may define `static void reflect(FieldTable<T>&)` to expose fields to data files.
    template <class T>
    void add(const std::string& name) {
        auto t = std::make_unique<ComponentType>();
        t->name = name;
        t->create = [] {
            auto c = std::unique_ptr<Component>(new T());
            c->callbacks_ = Component::callbacksOf<T>();
            return c;
        };
        t->self = [](Component* c) -> void* { return static_cast<T*>(c); };
        if constexpr (requires(FieldTable<T> & ft) { T::reflect(ft); }) {
            FieldTable<T> table(t->fields, &t->operations);
            T::reflect(table);
        }
        t->hearsTriggers = (Component::callbacksOf<T>() & kTriggerCallbacks) != 0;
        t->hearsCollisions = (Component::callbacksOf<T>() & kCollisionCallbacks) != 0;
        t->sample = t->create();
        names_[name] = t.get();
        types_.push_back(std::move(t));
    }
    const ComponentType* find(std::string_view name) const {
        auto it = names_.find(std::string(name));
        return it == names_.end() ? nullptr : it->second;
    }
    const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }

  private:
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::map<std::string, const ComponentType*> names_;
};

}  // namespace hewn
