#pragma once
// A scoped change of the C library's locale, for tests of what must not depend on it.

#include <string>

namespace testsupport {

// The locale whose case rules differ most from ASCII's: 'I' and 'i' are not each other's case.
inline constexpr const char* kTurkishLocale = "tr_TR.UTF-8";

// A locale whose system messages are translated and hold letters outside ASCII ("É um
// diretório"), in UTF-8.
inline constexpr const char* kPortugueseLocale = "pt_BR.UTF-8";

// Sets the locale of every category (setlocale(LC_ALL, name)) for the life of the object, then
// puts back the one before. When the system has no such locale nothing changes and isSet() is
// false.
class ScopedLocale {
  public:
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool isSet() const { return m_set; }

  private:
    std::string m_previous;
    bool m_set = false;
};

}  // namespace testsupport
