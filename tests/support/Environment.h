#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace combobench::support {

// Sets an environment variable of this process; an empty value removes it.
inline void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  if (*value == '\0') {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
#endif
}

// Sets a variable for its own lifetime and puts back what was there before (or removes it).
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    SetEnvironment(name, value);
  }
  ~ScopedEnvironment() { SetEnvironment(name_.c_str(), previous_ ? previous_->c_str() : ""); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace combobench::support
