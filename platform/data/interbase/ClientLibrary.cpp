#include "platform/data/interbase/ClientLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <optional>
#include <vector>

#include "platform/data/Errors.h"
#include "platform/data/interbase/InterbaseTexts.h"
#include "platform/os/SystemError.h"
#include "platform/text/CodePage.h"
#include "platform/text/FileNameText.h"
#if defined(_WIN32)
#include <string_view>

#include "platform/data/ConfigurationLocations.h"
#include "platform/os/ExecutablePath.h"
#include "platform/os/WindowsPath.h"
#endif

namespace interbase {

namespace {

#if defined(_WIN32)
constexpr const char* kInstallHint = texts::kInstallClientWindows;
constexpr const wchar_t* kInstancesKey = L"SOFTWARE\\Firebird Project\\Firebird Server\\Instances";
constexpr const wchar_t* kDefaultInstanceValue = L"DefaultInstance";

bool isFullPath(const std::string& path) {
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool share = path.starts_with("\\\\");
    return drive || share;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string inFolder(std::string folder, const std::string& name) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') {
        folder += '\\';
    }
    return folder + name;
}

// The folder of the Firebird default instance, as its installer recorded it in the registry
// view of this program's bitness; empty when there is none.
std::string defaultInstanceFolder() {
    const REGSAM view = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstancesKey, 0, KEY_QUERY_VALUE | view, &key) !=
        ERROR_SUCCESS) {
        return {};
    }
    // The size first: a folder may be longer than MAX_PATH.
    DWORD type = 0;
    DWORD size = 0;
    LONG status = RegQueryValueExW(key, kDefaultInstanceValue, nullptr, &type, nullptr, &size);
    std::wstring folder(size / sizeof(wchar_t) + 1, L'\0');
    if (status == ERROR_SUCCESS) {
        status = RegQueryValueExW(key, kDefaultInstanceValue, nullptr, &type,
                                  reinterpret_cast<BYTE*>(folder.data()), &size);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return {};
    }
    folder.resize(size / sizeof(wchar_t));
    while (!folder.empty() && folder.back() == L'\0') {
        folder.pop_back();
    }
    return os::utf8FromWindows(folder);
}

// The library's handle and a way to find its entry points; the library stays loaded.
struct Loaded {
    HMODULE module;
    void* find(const char* name) const {
        return reinterpret_cast<void*>(GetProcAddress(module, name));
    }
};

// Loads the file at the full path `path`, its own dependencies from its folder and the system
// folder only. Sets `why` and gives nothing when it cannot.
std::optional<Loaded> open(const std::string& path, std::string& why) {
    const HMODULE module =
        LoadLibraryExW(os::windowsPath(path).c_str(), nullptr,
                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module != nullptr) {
        return Loaded{module};
    }
    why = os::systemErrorText(GetLastError());
    return std::nullopt;
}

#else
constexpr const char* kInstallHint = texts::kInstallClientLinux;

bool isFullPath(const std::string& path) {
    return path.starts_with('/');
}

struct Loaded {
    void* handle;
    void* find(const char* name) const { return dlsym(handle, name); }
};

// Loads `name`, a full path or a name for the dynamic loader's own search.
std::optional<Loaded> open(const std::string& name, std::string& why) {
    if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        return Loaded{handle};
    }
    const char* error = dlerror();
    why = error != nullptr ? os::localeTextToCp1252(error) : texts::kUnknownError;
    return std::nullopt;
}
#endif

[[noreturn]] void throwUnusable(const std::string& fileName, const std::string& why) {
    throw data::EngineError(
        std::vector<std::string>{texts::cannotLoadClient(fileName, why), kInstallHint});
}

template <typename Function>
Function entryPoint(const Loaded& library, const std::string& fileName, const char* name) {
    void* address = library.find(name);
    if (address == nullptr) {
        throwUnusable(fileName, texts::noEntryPoint(name));
    }
    return reinterpret_cast<Function>(address);
}

ClientLibrary entryPoints(const Loaded& library, const std::string& fileName) {
    return ClientLibrary{
        entryPoint<decltype(ClientLibrary::getMasterInterface)>(library, fileName,
                                                                "fb_get_master_interface"),
        entryPoint<decltype(ClientLibrary::interpret)>(library, fileName, "fb_interpret"),
    };
}

// Loads `path` (UTF-8, as file names are inside the program); messages name it in the
// program's text.
ClientLibrary loadFile(const std::string& path) {
    const std::string named = text::fileNameToCp1252(path);
    std::string why;
    const std::optional<Loaded> library = open(path, why);
    if (!library) {
        throwUnusable(named, why);
    }
    return entryPoints(*library, named);
}

#if defined(_WIN32)
// The search without a setting: the first place holding the file is the one loaded, and a file
// there that does not load is an error rather than a reason to look further.
ClientLibrary searchClientLibrary() {
    std::vector<std::string> looked;
    std::vector<std::string> places{folderOf(os::executablePath())};
    const std::string instance = defaultInstanceFolder();
    if (!instance.empty()) {
        places.push_back(instance);
    }
    places.push_back(os::systemFolder());
    for (const std::string& folder : places) {
        if (folder.empty()) {
            continue;
        }
        const std::string path = inFolder(folder, kClientLibraryFile);
        if (data::isExistingFile(path)) {
            return loadFile(path);
        }
        looked.push_back(path);
    }
    std::string lookedIn;
    for (size_t i = 0; i < looked.size(); ++i) {
        lookedIn += (i == 0 ? "" : ", ") + text::fileNameToCp1252(looked[i]);
    }
    std::string why = texts::notFoundIn(lookedIn);
    if (instance.empty()) {
        why += texts::kNoDefaultInstance;
    }
    throwUnusable(kClientLibraryFile, why);
}
#else
ClientLibrary searchClientLibrary() {
    return loadFile(kClientLibraryFile);
}
#endif

// Refuses a setting that is not a full path, also once the library is loaded.
void checkSetting(const std::string& setting) {
    if (!setting.empty() && !isFullPath(setting)) {
        throw data::EngineError(std::vector<std::string>{
            data::invalidParameterLine(kClientLibraryParam, setting), texts::kExpectedFullPath});
    }
}

}  // namespace

#if defined(_WIN32)
const char* const kClientLibraryFile = "fbclient.dll";
#else
const char* const kClientLibraryFile = "libfbclient.so.2";
#endif

ClientLibrary loadClientLibrary(const std::string& setting) {
    checkSetting(setting);
    // The setting is the program's text (Windows-1252), as every parameter.
    return setting.empty() ? searchClientLibrary() : loadFile(text::cp1252ToUtf8(setting));
}

namespace {

// The library, once it gives the interface everything else starts from: one that gives none is
// not a Firebird 3 client (an older client, or another file under the client's name), and is
// refused rather than used.
ClientLibrary withMasterInterface(const ClientLibrary& library, const std::string& setting) {
    if (library.getMasterInterface() == nullptr) {
        throwUnusable(setting.empty() ? kClientLibraryFile : setting, texts::kNotFirebird3);
    }
    return library;
}

}  // namespace

const ClientLibrary& clientLibrary(const std::string& setting) {
    checkSetting(setting);
    // A failed load throws out of the initialisation, which then runs again on the next call.
    static const ClientLibrary library = withMasterInterface(loadClientLibrary(setting), setting);
    return library;
}

}  // namespace interbase
