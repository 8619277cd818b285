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
//   - Values are returned in Windows-1252, the program's text. How the file's text is taken is
//     chosen when the reader is made (FileText): by default a file saved in UTF-8 or in UTF-16
//     with a byte-order mark is read as such (ProfileText.h) and its values turned into
//     Windows-1252, a value holding a character that has none raising ProfileFileError naming
//     its key; a file in Windows-1252 is returned as it stands, never re-encoded.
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
//   - The value is cut to 2047 bytes, after its conversion to Windows-1252 (the Windows function's
//   2048-byte buffer with its
//     terminating zero).
//   - When the file, the section or the key is missing, the default is returned as given.
//     (The Windows function also strips trailing blanks from the default; the defaults of this
//     program have none, so that rule is left out.)

#include <optional>
#include <string>
#include <vector>

#include "platform/profile/ProfileFile.h"
#include "platform/profile/ProfileText.h"

namespace profile {

// How the file's text becomes the values returned.
enum class FileText {
    // UTF-8 and UTF-16 recognised as ProfileText.h says, the rest taken as Windows-1252; values
    // in Windows-1252. The settings file, which a site edits with the editor it has.
    kDecoded,
    // The bytes as they stand, whatever they are; a file that opens with a byte-order mark raises
    // ProfileFileError, since its first section line would not be recognised. The engine's
    // configuration, whose directories are the file system's own names.
    kBytes,
};

// `fileName` with the separators of this system: the name a profile file is opened by and named
// by in every message (".\Brivanto.ini" on Windows, "./Brivanto.ini" elsewhere).
std::string profilePath(const std::string& fileName);

class TIniFile {
  public:
    // Records the file name; the file is not touched until a value is read.
    explicit TIniFile(std::string fileName, FileText fileText = FileText::kDecoded);

    // The value of `key` in `section`, or `defaultValue` when the file, section or key is
    // missing. Throws ProfileFileError when the file exists but cannot be read, or when the
    // value has no Windows-1252 form.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // The names of the file's sections, each once, in the order they first appear; empty when
    // the file is missing.
    std::vector<std::string> ReadSections() const;

    // The key names of the first section named `section`, each once, in order; empty when the
    // file or the section is missing.
    std::vector<std::string> ReadSection(const std::string& section) const;

  private:
    // The file's text; nullopt when it is missing.
    std::optional<ProfileText> readContents() const;
    // The file name with the separators of this system.
    std::string path() const;

    std::string m_fileName;
    FileText m_fileText;
};

}  // namespace profile
