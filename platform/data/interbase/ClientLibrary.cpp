#include "platform/data/interbase/ClientLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <optional>

#include "platform/data/Errors.h"
#include "platform/os/SystemError.h"

namespace interbase {

namespace {

#if defined(_WIN32)
constexpr const char* kInstallHint =
    "Install the 64-bit Firebird 3 client, or put its fbclient.dll in the folder of "
    "Tavelin.exe";

// The library's handle and a way to find its entry points; the library stays loaded.
struct Loaded {
    HMODULE module;
    void* find(const char* name) const {
        return reinterpret_cast<void*>(GetProcAddress(module, name));
    }
};

std::optional<Loaded> open(const std::string& fileName, std::string& why) {
    const std::wstring wide(fileName.begin(), fileName.end());  // the name is ASCII
    if (const HMODULE module = LoadLibraryW(wide.c_str())) {
        return Loaded{module};
    }
    why = os::systemErrorText(GetLastError());
    return std::nullopt;
}
#else
constexpr const char* kInstallHint =
    "Install the Firebird 3 client library (Debian package libfbclient2)";

struct Loaded {
    void* handle;
    void* find(const char* name) const { return dlsym(handle, name); }
};

std::optional<Loaded> open(const std::string& fileName, std::string& why) {
    if (void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        return Loaded{handle};
    }
    const char* error = dlerror();
    why = error != nullptr ? os::localeTextToCp1252(error) : "unknown error";
    return std::nullopt;
}
#endif

[[noreturn]] void throwUnusable(const std::string& fileName, const std::string& why) {
    throw data::EngineError(std::vector<std::string>{
        "Cannot load the Firebird client library " + fileName + ": " + why, kInstallHint});
}

template <typename Function>
Function entryPoint(const Loaded& library, const std::string& fileName, const char* name) {
    void* address = library.find(name);
    if (address == nullptr) {
        throwUnusable(fileName, std::string("it has no entry point ") + name);
    }
    return reinterpret_cast<Function>(address);
}

}  // namespace

#if defined(_WIN32)
const char* const kClientLibraryFile = "fbclient.dll";
#else
const char* const kClientLibraryFile = "libfbclient.so.2";
#endif

ClientLibrary loadClientLibrary(const std::string& fileName) {
    std::string why;
    const std::optional<Loaded> library = open(fileName, why);
    if (!library) {
        throwUnusable(fileName, why);
    }
    return ClientLibrary{
        entryPoint<decltype(ClientLibrary::getMasterInterface)>(*library, fileName,
                                                                "fb_get_master_interface"),
        entryPoint<decltype(ClientLibrary::interpret)>(*library, fileName, "fb_interpret"),
    };
}

const ClientLibrary& clientLibrary() {
    // A failed load throws out of the initialisation, which then runs again on the next call.
    static const ClientLibrary library = loadClientLibrary(kClientLibraryFile);
    return library;
}

}  // namespace interbase
