#pragma once
// The database component: a named database of the session, configured by a driver name or an
// alias and a list of NAME=value parameters, and connected on demand.

#include <memory>
#include <string>
#include <vector>

#include "platform/data/Driver.h"

namespace data {

class TTable;

class TDatabase {
  public:
    // `componentName` names the component in messages ("Database1").
    explicit TDatabase(std::string componentName);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const std::string& componentName() const { return m_componentName; }

    // The name tables use to find this database in its session (compared without regard to
    // case).
    const std::string& databaseName() const { return m_databaseName; }
    void setDatabaseName(std::string name);

    // The driver and the alias share one value: setting one clears the other.
    const std::string& driverName() const { return m_driverName; }
    void setDriverName(std::string name);
    const std::string& aliasName() const { return m_aliasName; }
    void setAliasName(std::string name);

    // NAME=value texts handed to the engine when connecting. Changeable only while not connected.
    const std::vector<std::string>& params() const { return m_params; }
    void clearParams();
    void addParam(std::string text);

    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool on);

    // Whether the database is opened read-only (data::OpenMode): its tables are then only read,
    // by every driver. Changeable only while not connected.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);

    const std::string& sessionName() const { return m_sessionName; }

    bool connected() const { return m_connection != nullptr; }
    // Connecting builds the engine's parameter list (the driver's or the alias's, overwritten by
    // the component's parameters) and opens the database; on failure nothing is kept and the
    // engine's error escapes. Disconnecting closes the database; it does nothing when closed.
    void setConnected(bool on);

    // The open database; raises when not connected.
    Connection& connection();

  private:
    friend class TTable;
    void attach(TTable& table);
    void detach(TTable& table);
    void requireDisconnected() const;
    // When the connection reports it has ended, releases every open table without touching the
    // connection and disconnects, so that the next open connects again. For the error path of
    // a table's operation: it never raises. True when it disconnected.
    bool dropIfLost() noexcept;
    [[noreturn]] void fail(const std::string& text) const;

    std::string m_componentName;
    std::string m_databaseName;
    std::string m_driverName;
    std::string m_aliasName;
    std::vector<std::string> m_params;
    bool m_loginPrompt = false;
    bool m_readOnly = false;
    std::string m_sessionName = "Default";
    std::unique_ptr<Connection> m_connection;
    std::vector<TTable*> m_openTables;  // closed before the connection is
};

}  // namespace data
