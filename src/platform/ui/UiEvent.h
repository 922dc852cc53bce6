// What a control does when used: calls named in data plus listeners added by code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/ui/UiCall.h"

namespace hewn {

class Engine;

class UiEvent {
  public:
    // Builds the data calls from two parallel lists, target i for call i. Each problem goes to
    // the log as "<where>: field '<callsField>[i]': ..." and that call is left out.
    void bind(Engine& engine, const std::vector<Ref<GameObject>>& targets,
              const std::vector<std::string>& calls, const std::string& where,
              const std::string& callsField);

    void addListener(std::function<void()> fn);
    void addListener(std::function<void(const OperationArg&)> fn);
    void removeAllListeners();

    // Data calls first, in order, then listeners. A failing call or a throwing listener is
    // reported and the rest still run.
    void invoke(Engine& engine, const OperationArg& value = {});
    size_t callCount() const { return calls_.size(); }

  private:
    std::vector<UiCall> calls_;
    std::vector<std::function<void(const OperationArg&)>> listeners_;
    std::string where_;
};

}  // namespace hewn
