#pragma once
// TIniFile: reads values from a profile (INI) file, with the reading rules of the Windows
// profile functions behind it.
//
// File and text
//   - The file is read afresh on each ReadString, as the Windows function does; nothing is cached,
//     and the file's bytes are overwritten in memory once the value is found (a settings file
//     holds passwords).
//   - A backslash in the file name is a path separator: ".\Brivanto.ini" opens "./Brivanto.ini".
//     A relative name is resolved against the current working directory. Drive letters are not
//     mapped.
//   - When no file has the exact name, the one file of its directory whose name matches
//     without regard to case is read, as a Windows file system finds it; several such files
//     raise ProfileFileError naming them (ProfileFile.h).
//   - A missing file (or a missing directory on its path) is no error: every value takes its
//     default. A file that exists but cannot be read (no permission, a directory, a FIFO or a
//     device, a file over kMaxProfileFileSize, a read error) raises ProfileFileError naming the
//     file, rather than quietly giving defaults or waiting.
//   - The bytes are Windows-1252 and are returned as they stand, never re-encoded. A file that
//     opens with a UTF-8 or UTF-16 byte order mark raises ProfileFileError: its first section
//     line would not be recognised and every value would quietly take its default.
//
// Lines
//   - Lines end with LF or CR LF; a lone CR before the end of the file ends the last line.
//   - Blanks are space and tab.
//   - A line whose first non-blank character is ";" is a comment.
//   - A line whose first non-blank character is "[" and that holds a "]" is a section line; the
//     name is the text between the "[" and the last "]", without surrounding blanks. Text after
//     the "]" is ignored.
//   - Inside a section, a line with "=" holds a key: the name is the text before the first "=",
//     the value the text after it, both without surrounding blanks. There are no trailing
//     comments: a ";" inside a value is part of the value. Lines without "=" are ignored, and so
//     is every line before the first section line.
//
// Look-up
//   - Section and key names are compared without regard to ASCII case ("bdados" finds
//     "[BDados]"); other bytes must be equal.
//   - Only the first section of a name is searched, and in it the first line of a key wins:
//     a later section or line of the same name is never seen.
//   - One pair of quotes (" or ') that both opens and closes the value is removed.
//   - The value is cut to 2047 bytes (the Windows function's 2048-byte buffer with its
//     terminating zero).
//   - When the file, the section or the key is missing, the default is returned as given.
//     (The Windows function also strips trailing blanks from the default; the defaults of this
//     program have none, so that rule is left out.)

#include <optional>
#include <string>
#include <vector>

#include "platform/profile/ProfileFile.h"

namespace profile {

class TIniFile {
  public:
    // Records the file name; the file is not touched until a value is read.
    explicit TIniFile(std::string fileName);

    // The value of `key` in `section`, or `defaultValue` when the file, section or key is
    // missing. Throws ProfileFileError when the file exists but cannot be read.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // The names of the file's sections, each once, in the order they first appear; empty when
    // the file is missing.
    std::vector<std::string> ReadSections() const;

    // The key names of the first section named `section`, each once, in order; empty when the
    // file or the section is missing.
    std::vector<std::string> ReadSection(const std::string& section) const;

  private:
    // The file's bytes; nullopt when it is missing.
    std::optional<std::string> readContents() const;

    std::string m_fileName;
};

}  // namespace profile
