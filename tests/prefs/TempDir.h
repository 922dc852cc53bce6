// A fresh folder under the system temp folder, removed with everything in it.
#pragma once

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace hewn::test {

// Ties a folder's life to a scope, so it must be declared before whatever uses files inside it.
class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the six X characters in this buffer, so afterwards it holds the real
        // name.
        std::string tmpl = (std::filesystem::temp_directory_path() / "hewn-prefs-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed for " + tmpl);
        path_ = tmpl;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace hewn::test
