// The run's own preference file: a mkdtemp folder under the system's temporary folder.
#include "platform/content/ScratchStore.h"

#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

namespace hewn {

namespace fs = std::filesystem;

ScratchStore::ScratchStore() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "hewn-run-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot make a temporary folder for the run's preferences in " +
                                 base.string() + ": " +
                                 std::error_code(errno, std::generic_category()).message());
    folder_ = tmpl;
}

ScratchStore::~ScratchStore() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

}  // namespace hewn
