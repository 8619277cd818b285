#pragma once
// Where the engine's configuration file may be on this system; the one OS-dependent part of
// finding it (see EngineConfiguration::locate).

#include <string>
#include <vector>

namespace data {

// The places to look, most specific first. Linux: $XDG_CONFIG_HOME/tavelin/engine.ini
// (~/.config when unset), then /etc/tavelin/engine.ini. Windows: %APPDATA%\Tavelin\engine.ini,
// then engine.ini in the folder of the program. File names in UTF-8, as the profile reader
// opens them.
std::vector<std::string> configurationCandidates();

// Whether `path` names an existing file rather than a folder.
bool isExistingFile(const std::string& path);

}  // namespace data
