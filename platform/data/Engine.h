#pragma once
// The database engine: its drivers, by name, and the aliases of its configuration
// (EngineConfiguration::current()). One per process.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/data/Driver.h"
#include "platform/data/EngineConfiguration.h"

namespace data {

// What a database component connects with once its alias or driver name is resolved.
struct ResolvedDatabase {
    Driver* driver = nullptr;
    ParamList params;  // the driver's or the alias's own list, before the component's values
};

class Engine {
  public:
    // The process's engine, with the built-in drivers registered.
    static Engine& instance();

    void registerDriver(std::unique_ptr<Driver> driver);

    // Raises EngineError for a driver the engine does not have.
    Driver& driver(const std::string& name);
    // Raises EngineError for an alias neither the configuration nor a driver defines.
    ResolvedDatabase resolveAlias(const std::string& alias);
    ResolvedDatabase resolveDriver(const std::string& driverName);

  private:
    Engine();
    // Lets `driver` refuse what its [Driver ...] section of the configuration gives it.
    static void checkDriverSettings(const Driver& driver);

    std::vector<std::unique_ptr<Driver>> m_drivers;
};

}  // namespace data
