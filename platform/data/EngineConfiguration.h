#pragma once
// The engine's own configuration, apart from the program's settings: named aliases (a driver
// and its default parameters) and the directories that stand for a site's drive letters, so
// that a Windows path such as C:\Sistemas\Dados names a directory of this machine.

#include <map>
#include <optional>
#include <string>

#include "platform/data/Driver.h"

namespace data {

struct AliasDefinition {
    std::string driverName;
    ParamList params;
};

struct EngineConfiguration {
    // Keyed by the upper-cased alias name: aliases are found without regard to case.
    std::map<std::string, AliasDefinition> aliases;
    // Keyed by the upper-case drive letter.
    std::map<char, std::string> drives;
    // Settings of a driver that replace its defaults for every database it connects (the time
    // limits, say), keyed by the upper-cased driver name.
    std::map<std::string, ParamList> driverSettings;

    // The configuration the engine ships with: the alias "Morvel" of the InterBase driver.
    static EngineConfiguration builtIn();

    // The built-in configuration with the file's aliases and drives added (a file's alias
    // replaces a built-in one of the same name). The file is an INI file:
    //   [Drives]             one key per drive letter: C=/srv/brivanto/c
    //   [Alias NAME]         DRIVER=<driver name>, then the alias's NAME=value parameters
    //   [Driver NAME]        NAME=value parameters replacing the driver's defaults, such as
    //                        CONNECT TIMEOUT=15 and STATEMENT TIMEOUT=60 under [Driver INTRBASE]
    //                        or [Driver MSSQL]; an alias's own values still win
    // A missing file gives the built-in configuration; an alias without DRIVER, or a drive key
    // that is not one letter, is an EngineError naming the file.
    static EngineConfiguration load(const std::string& file);

    // Where the engine looks for its configuration: $TAVELIN_ENGINE_CONFIG when set (tests and
    // special set-ups), else the first file that exists among the system's places
    // (configurationCandidates: on Linux $XDG_CONFIG_HOME/tavelin/engine.ini, ~/.config when
    // unset, then /etc/tavelin/engine.ini; on Windows %APPDATA%\Tavelin\engine.ini, then
    // engine.ini beside the program). nullopt when there is none.
    static std::optional<std::string> locate();

    // The configuration in force for the process: loaded from locate() on first use (the
    // built-in one when no file exists), or the one last given to setCurrent.
    static const EngineConfiguration& current();
    static void setCurrent(EngineConfiguration configuration);

    const AliasDefinition* findAlias(const std::string& name) const;

    // `params` with the values the driver's section sets, for the names `params` holds (names
    // compared without regard to case).
    ParamList withDriverSettings(const std::string& driverName, ParamList params) const;

    // A directory named as a site names it (Windows-1252 text, drive letter, backslashes) as a
    // local path: the text becomes UTF-8, backslashes become slashes and a mapped drive letter
    // becomes its directory (taken as written in the configuration). A path on a
    // drive that is not mapped is returned with its separators converted only.
    std::string localPath(const std::string& sitePath) const;
};

}  // namespace data
