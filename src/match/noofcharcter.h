// One competitor of the match: its scene object and its points (row index = list index).
#pragma once

#include <cstdint>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace hewn {

struct noofcharcter {
    Ref<GameObject> character;
    int32_t count = 0;

    static void reflect(FieldTable<noofcharcter>& t) {
        t.field("character", &noofcharcter::character).field("count", &noofcharcter::count);
    }
};

}  // namespace hewn
