// Puts a character that has ended up under the field back where it last stood.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hewn {

class Movementparent;

class Fieldguard : public Component {
  public:
    // Below this height a character has left the world.
    float belowground = -2;

    static void reflect(FieldTable<Fieldguard>& t);

    void start() override;
    void fixedUpdate() override;

  private:
    struct Watched {
        Ref<Movementparent> character;
        Vec3 stood;  // the last place it stood on something; its start until then
    };
    std::vector<Watched> watched;
    size_t steps_ = 0;  // fixed steps so far, for the probes' turns

    void putBack(Watched& w);
};

}  // namespace hewn
