// The rival-name source: names from "Texts/NamesList", loaded once per process.
#include "match/AiNames.h"

#include <algorithm>
#include <stdexcept>

#include "platform/content/Resources.h"
#include "platform/core/Random.h"

namespace hewn::AINamesGenerator {

// Loads the name list on first demand, keeps it for later calls and draws names from it at random.
// Each draw first goes through CurrentNamesList, which returns the cached list or reads and parses
// the resource. Names are handed out as copies, so they outlive unload(), which empties the cache.
std::optional<AiNames::NamesList> AiNames::namesList;

namespace {
constexpr const char* kNamesResource = "Texts/NamesList";
}

const AiNames::NamesList& AiNames::CurrentNamesList(Resources& resources) {
    if (namesList) return *namesList;
    NamesList loaded;
    std::string error;
    std::string text;
    try {
        text = resources.loadText(kNamesResource);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(kNamesResource) + ": " + e.what());
    }
    if (!readRecord(text, loaded, error))
        throw std::runtime_error(std::string(kNamesResource) + ": " + error);
    // Cached only after a full parse: a failed load throws earlier and leaves the cache empty, so
    // the next request tries again.
    namesList = std::move(loaded);
    return *namesList;
}

std::string AiNames::GetRandomName(int32_t maxLen, Resources& resources, Random& random) {
    (void)maxLen;  // the draw is over the whole list; callers shorten the name themselves
    const auto& list = CurrentNamesList(resources).names;
    if (list.empty())
        throw std::runtime_error(std::string(kNamesResource) + ": field 'names' holds no names");
    int32_t i = random.range(0, static_cast<int32_t>(list.size()));
    return list[static_cast<size_t>(i)];
}

std::string AiNames::GetRandomNameExcept(const std::vector<std::string>& taken,
                                         std::string (*shorten)(const std::string&),
                                         Resources& resources, Random& random) {
    const auto& list = CurrentNamesList(resources).names;
    // Points into the cached list instead of copying names. With "Bob" taken and a shorten that
    // keeps the first word, "Bob Lee" and "Bob Ray" both drop out.
    std::vector<const std::string*> free;
    for (const std::string& name : list)
        if (std::find(taken.begin(), taken.end(), shorten(name)) == taken.end())
            free.push_back(&name);
    // An empty list also ends up here, and GetRandomName then throws.
    if (free.empty()) return GetRandomName(5, resources, random);
    int32_t i = random.range(0, static_cast<int32_t>(free.size()));
    return *free[static_cast<size_t>(i)];
}

std::vector<std::string> AiNames::GetRandomNames(int32_t nbNames, Resources& resources,
                                                 Random& random) {
    const auto& list = CurrentNamesList(resources).names;
    if (nbNames > 0 && static_cast<size_t>(nbNames) > list.size())
        throw std::runtime_error("Asking for more random names than there actually are!");
    // A copy, because drawn entries are erased from it and the cached list must stay whole.
    std::vector<std::string> pool = list;
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(nbNames));
    for (int32_t n = 0; n < nbNames; ++n) {
        int32_t i = random.range(0, static_cast<int32_t>(pool.size()));
        out.push_back(pool[static_cast<size_t>(i)]);
        // Keeps a position from being drawn twice: with three names, successive draws choose among
        // 3, 2 and 1.
        pool.erase(pool.begin() + i);
    }
    return out;
}

void AiNames::unload() {
    namesList.reset();
}

}  // namespace hewn::AINamesGenerator
