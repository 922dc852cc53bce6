// The rival-name source: names from "Texts/NamesList", loaded once per process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace hewn {
class Resources;
class Random;
}  // namespace hewn

namespace hewn::AINamesGenerator {

class AiNames {
  public:
    struct NamesList {
        std::vector<std::string> names;
        static void reflect(FieldTable<NamesList>& t) { t.field("names", &NamesList::names); }
    };

    // Any entry of the list; maxLen does not restrict the draw. Throws std::runtime_error when
    // the list cannot be loaded or holds no names.
    static std::string GetRandomName(int32_t maxLen, Resources& resources, Random& random);
    // nbNames distinct list positions in random order. Throws std::runtime_error with
    // "Asking for more random names than there actually are!" when the list is too short.
    static std::vector<std::string> GetRandomNames(int32_t nbNames, Resources& resources,
                                                   Random& random);
    // One entry, drawn uniformly among those whose shown form (shorten) is not in `taken`;
    // from the whole list once every shown form is taken.
    static std::string GetRandomNameExcept(const std::vector<std::string>& taken,
                                           std::string (*shorten)(const std::string&),
                                           Resources& resources, Random& random);

    // Forgets the cached list so that the next request loads it again (tests).
    static void unload();

  private:
    static const NamesList& CurrentNamesList(Resources& resources);
    static std::optional<NamesList> namesList;
};

}  // namespace hewn::AINamesGenerator
