// A wall, searched before the system headers: game code reads its data through component fields and Resources, not by parsing JSON.
#error "<nlohmann/json_fwd.hpp> is not for this layer: game code reads its data through component fields and Resources, not by parsing JSON"
