// A "world" trace line: where every character, tree and house stands, for tests and tools.
#pragma once

namespace hewn {
class Engine;
}

namespace hewn::app {

// {"ev":"world","characters":[...],"trees":[...],"houses":[...]}: characters with name, whether
// it is the player, position, state (the rival's state name, "player" for the player), logs
// carried and whether it is down; trees with position, whether standing and the height of each
// remaining block's piece as it is drawn now, bottom up; houses with owner, tiles revealed and
// tiles in all.
void dumpWorld(Engine& engine);

}  // namespace hewn::app
