#pragma once
// The Firebird client library, loaded when the InterBase driver first needs it rather than
// linked in: a site without the Firebird client can still use the other drivers, and only a
// connection of the InterBase kind fails, with a message saying what to install.

#include <firebird/Interface.h>

#include <string>

namespace interbase {

// The library's file name on this platform: "fbclient.dll" on Windows (found in the program's
// folder, then the system's search path), "libfbclient.so.2" elsewhere.
extern const char* const kClientLibraryFile;

// The two entry points the driver calls outside the OO API, with the library's own signatures.
struct ClientLibrary {
    decltype(&Firebird::fb_get_master_interface) getMasterInterface;
    decltype(&fb_interpret) interpret;
};

// The client library of this platform, loaded on first use and kept for the life of the
// process. Throws data::EngineError naming the file and what to install when it cannot be
// loaded or lacks an entry point; the next call tries again.
const ClientLibrary& clientLibrary();

// Loads the library `fileName` as clientLibrary() does, each call afresh (the tests name a
// library that is not there).
ClientLibrary loadClientLibrary(const std::string& fileName);

}  // namespace interbase
