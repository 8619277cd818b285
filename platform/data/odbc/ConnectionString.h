#pragma once
// The ODBC connection string of a data source, for the programs that open connections of their
// own beside the engine (the tests' and benchmarks' raw connections); the engine's driver never
// builds one from settings: it logs in with SQLConnectW. Built with the standard escaping: a value
// that holds a character the grammar gives a meaning to is enclosed in braces, with each '}' inside
// it doubled, so no setting can end its attribute early and add one of its own. Values without such
// characters go bare, as every driver reads them alike: psqlODBC, for one, honours braces when
// splitting but strips them from the password only, so a user name that needs braces reaches it
// braced and the login fails (it cannot turn into another attribute).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace odbc {

// Text that may hold a password: its bytes are overwritten when it goes. Never copied.
class SecretText {
  public:
    SecretText() = default;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&&) = delete;
    ~SecretText();

    // The writable text. Reserve before appending: a growing string leaves its old buffer behind.
    std::string& text() { return m_text; }
    const std::string& text() const { return m_text; }

  private:
    std::string m_text;
};

struct ConnectionSettings {
    std::string dsn;
    std::string server;    // empty: the data source's own
    std::string database;  // empty: the data source's own
    std::string user;      // empty: no credentials are sent
    // Attributes of the driver itself, appended last (the SQLite driver's "Timeout", say).
    std::vector<std::pair<std::string, std::string>> driverAttributes;
};

// True when `value` must be enclosed in braces: it holds one of the grammar's characters
// []{}(),;?*=!@, or starts or ends with a blank.
bool needsBraces(std::string_view value);

// Appends "KEY=value;" to `out`, enclosing the value in braces when needed. Raises EngineError
// when the value holds a NUL byte, which no connection string can carry; the message names the
// key, never the value.
void appendAttribute(std::string& out, std::string_view key, std::string_view value);

// "DSN=...;SERVER=...;DATABASE=...;UID=...;PWD=...;" with the attributes whose value is set; UID
// and PWD only with a user name; then the driver's own attributes. Raises EngineError for an empty
// data source name.
SecretText buildConnectionString(const ConnectionSettings& settings, std::string_view password);

}  // namespace odbc
