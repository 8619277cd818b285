#include "platform/data/Engine.h"

#include "platform/data/BuiltInDrivers.h"
#include "platform/data/Errors.h"
#include "platform/text/AsciiCase.h"

namespace data {

Engine& Engine::instance() {
    static Engine engine;
    return engine;
}

Engine::Engine() {
    for (auto& driver : makeBuiltInDrivers()) {
        registerDriver(std::move(driver));
    }
}

void Engine::registerDriver(std::unique_ptr<Driver> driver) {
    for (auto& existing : m_drivers) {
        if (text::equalsIgnoringAsciiCase(existing->name(), driver->name())) {
            existing = std::move(driver);
            return;
        }
    }
    m_drivers.push_back(std::move(driver));
}

Driver& Engine::driver(const std::string& name) {
    for (auto& driver : m_drivers) {
        if (text::equalsIgnoringAsciiCase(driver->name(), name)) {
            return *driver;
        }
    }
    throw EngineError(std::vector<std::string>{"Cannot load driver.", "Driver: " + name});
}

ResolvedDatabase Engine::resolveDriver(const std::string& driverName) {
    Driver& found = driver(driverName);
    return ResolvedDatabase{&found, EngineConfiguration::current().withDriverSettings(
                                        found.name(), found.defaultParams())};
}

ResolvedDatabase Engine::resolveAlias(const std::string& alias) {
    if (const AliasDefinition* definition = EngineConfiguration::current().findAlias(alias)) {
        Driver& found = driver(definition->driverName);
        // The alias's values overwrite the driver's defaults; the driver's list decides which
        // names exist.
        ParamList params =
            EngineConfiguration::current().withDriverSettings(found.name(), found.defaultParams());
        for (const Param& value : definition->params) {
            for (Param& param : params) {
                if (text::equalsIgnoringAsciiCase(param.name, value.name)) {
                    param.value = value.value;
                }
            }
        }
        return ResolvedDatabase{&found, std::move(params)};
    }
    for (auto& driver : m_drivers) {
        if (auto params = driver->builtInAlias(alias)) {
            *params = EngineConfiguration::current().withDriverSettings(driver->name(),
                                                                        std::move(*params));
            return ResolvedDatabase{driver.get(), std::move(*params)};
        }
    }
    throw EngineError(std::vector<std::string>{"Unknown database alias.", "Alias: " + alias});
}

}  // namespace data
