#include "platform/data/BuiltInDrivers.h"

// Each driver is in when the build has it (see CMakeLists.txt).
#if defined(TAVELIN_DRIVER_INTERBASE)
#include "platform/data/interbase/InterbaseDriver.h"
#endif
#if defined(TAVELIN_DRIVER_ODBC)
#include "platform/data/odbc/OdbcDriver.h"
#endif
#if defined(TAVELIN_DRIVER_PARADOX)
#include "platform/data/paradox/ParadoxDriver.h"
#endif

namespace data {

std::vector<std::unique_ptr<Driver>> makeBuiltInDrivers() {
    std::vector<std::unique_ptr<Driver>> drivers;
#if defined(TAVELIN_DRIVER_PARADOX)
    // Paradox rows are locked by block: a pass then costs one write per row and one lock and
    // read per block, and other Tavelin processes wait at most for the pass to leave a block.
    paradox::DriverOptions paradoxOptions;
    paradoxOptions.lockScope = paradox::LockScope::Block;
    drivers.push_back(paradox::makeDriver(paradoxOptions));
#endif
#if defined(TAVELIN_DRIVER_INTERBASE)
    drivers.push_back(interbase::makeDriver());
#endif
#if defined(TAVELIN_DRIVER_ODBC)
    drivers.push_back(odbc::makeDriver());
#endif
    return drivers;
}

}  // namespace data
