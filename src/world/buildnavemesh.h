// Asks the match manager to rebuild the navigation mesh once the placed level has started.
#pragma once

#include "platform/core/Component.h"

namespace hewn {

class buildnavemesh : public Component {
  public:
    void start() override;
};

}  // namespace hewn
