// An environment variable set (or, given null, removed) for the life of the object, and put back
// as it was afterwards: for runs of the game binary that read it.
#pragma once

#include <cstdlib>
#include <string>

namespace hewn::test {

class EnvFor {
  public:
    EnvFor(const char* name, const char* value) : name_(name) {
        const char* was = std::getenv(name);
        had_ = was != nullptr;
        if (was) before_ = was;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    EnvFor(const char* name, const std::string& value) : EnvFor(name, value.c_str()) {}
    ~EnvFor() {
        if (had_)
            ::setenv(name_, before_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvFor(const EnvFor&) = delete;
    EnvFor& operator=(const EnvFor&) = delete;

  private:
    const char* name_;
    std::string before_;
    bool had_ = false;
};

}  // namespace hewn::test
