#pragma once
// The Firebird client library, loaded when the InterBase driver first needs it rather than
// linked in: a site without the Firebird client can still use the other drivers, and only a
// connection of the InterBase kind fails, with a message saying what to install.
//
// Where the library comes from:
//   - the driver's (or alias's) parameter "CLIENT LIBRARY", when set: that file and no other; it
//     must be a full path;
//   - otherwise, on Windows, "fbclient.dll" in these places and no others, in this order: the
//     folder of Tavelin.exe, the folder of the Firebird default instance the registry records
//     (HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances, value DefaultInstance, in the
//     registry view of the program's own bitness), the system folder. The working directory and
//     PATH are never searched: a DLL planted beside the site's files is not run. The DLL's own
//     dependencies are looked for in its folder and the system folder only.
//   - otherwise, elsewhere, "libfbclient.so.2" through the system's dynamic loader.

#include <firebird/Interface.h>

#include <string>

namespace interbase {

// The library's file name on this platform: "fbclient.dll" on Windows, "libfbclient.so.2"
// elsewhere.
extern const char* const kClientLibraryFile;

// The parameter naming the library's full path; empty or absent: the search above.
inline constexpr const char* kClientLibraryParam = "CLIENT LIBRARY";

// The two entry points the driver calls outside the OO API, with the library's own signatures.
struct ClientLibrary {
    decltype(&Firebird::fb_get_master_interface) getMasterInterface;
    decltype(&fb_interpret) interpret;
};

// The client library, loaded on the first call from `setting` (the "CLIENT LIBRARY" value) and
// kept for the life of the process: later calls return it whatever their setting. Throws
// data::EngineError naming the file (or every place looked at) and what to install when it
// cannot be loaded or lacks an entry point; the next call tries again.
const ClientLibrary& clientLibrary(const std::string& setting = {});

// Loads the library as clientLibrary(setting) does, each call afresh (for the tests).
ClientLibrary loadClientLibrary(const std::string& setting);

}  // namespace interbase
