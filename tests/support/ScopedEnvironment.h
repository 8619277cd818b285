#pragma once
// A scoped change of one environment variable.

#include <optional>
#include <string>

namespace testsupport {

// Sets (or, with nullopt, removes) the variable `name` for the life of the object, then puts
// back what was there before. Values are UTF-8 (on Windows set through the wide environment, as
// the program reads it).
class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

}  // namespace testsupport
