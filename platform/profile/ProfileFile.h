#pragma once
// Finding and reading the bytes of a profile file.
//
// Finding: a Windows file system finds ".\Brivanto.ini" whatever the case of the name on disk,
// and a site's settings file is often written BRIVANTO.INI. So when no file has the exact
// name, the one entry of its directory whose name matches without regard to ASCII case is
// used; when several match, which one the site meant would be a guess, and that is an error
// naming them. The directory part of the name is taken as it stands.
//
// Reading: only a regular file is read. The file is opened without blocking, so a FIFO or a
// device under the name cannot hang start-up, and anything but a regular file is refused, as is
// a file larger than kMaxProfileFileSize (a settings file is a few lines; a file of megabytes
// is not one, and a link to an endless device would read until memory runs out).

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace profile {

// A profile file that exists but cannot be read, or is not in a form this reader reads.
class ProfileFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxProfileFileSize = 1024 * 1024;

// The bytes of the profile file `path` (slashes as separators), found as described above;
// nullopt when no file of that name exists (nor its directory). Throws ProfileFileError naming
// the file when several names match, when it is no regular file, when it is larger than
// kMaxProfileFileSize, or when it cannot be opened or read.
std::optional<std::string> readProfileFile(const std::string& path);

}  // namespace profile
