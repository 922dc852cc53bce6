// The one seeded random source. Integers exclude the upper bound; reals include both bounds.
#pragma once

#include <cstdint>

namespace hewn {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);

    // lo <= r < hi; returns lo when hi <= lo.
    int32_t range(int32_t lo, int32_t hi);
    // lo <= r <= hi.
    float range(float lo, float hi);
    // 0 <= r <= 1.
    float value() { return range(0.0f, 1.0f); }
    uint64_t next();

  private:
    uint64_t s_[4]{};
};

}  // namespace hewn
