#pragma once
// The profile reader's texts for the operator, in Portuguese, in one place. Windows-1252 bytes,
// as every text inside the program. File names are given already in the program's text.

#include <string>

namespace profile::texts {

// "Não foi possível ler o arquivo '<file>': <why>".
std::string cannotRead(const std::string& file, const std::string& why);

// Several entries of a directory match the file's name without regard to case; `names` lists
// them, joined by ", ".
std::string severalMatches(const std::string& file, const std::string& names);

// The lines that name a key of a section, a section, and the file.
std::string keyLine(const std::string& key, const std::string& section);
std::string sectionLine(const std::string& section);
std::string fileLine(const std::string& file);

// Reasons given after cannotRead()'s colon.
inline constexpr const char* kNotRegularFile =
    "n\xE3o \xE9 um arquivo comum (\xE9 um FIFO, um dispositivo ou um soquete)";
std::string tooLarge(std::size_t kibibytes);
// A file read with its text decoded whose bytes contradict the form they claim; the reason is
// followed by kSaveAgain.
inline constexpr const char* kUtf8MarkOverOtherText =
    "come\xE7"
    "a com a marca de ordem de bytes do UTF-8, mas n\xE3o \xE9 texto UTF-8";
inline constexpr const char* kUtf16MarkOddLength =
    "come\xE7"
    "a com a marca de ordem de bytes do UTF-16, mas tem um n\xFAmero \xEDmpar de bytes";
inline constexpr const char* kRepeatedMark =
    "a marca de ordem de bytes aparece mais de uma vez no come\xE7o";
inline constexpr const char* kNulsButNotUtf16 = "tem bytes nulos, mas n\xE3o \xE9 texto UTF-16";
inline constexpr const char* kSaveAgain =
    "; salve-o de novo como UTF-8 ou como texto ANSI (Windows-1252)";
// A file read as bytes (the engine's configuration) that is saved in another form.
std::string savedAsOtherForm(const std::string& form);
// A file read as bytes that holds NUL bytes.
inline constexpr const char* kNulsInBytes =
    "tem bytes nulos (foi salvo como UTF-16?); salve-o como texto ANSI (Windows-1252)";

// The first and last lines of the error for a value without a Windows-1252 form.
inline constexpr const char* kNoWindows1252Form =
    "Um valor do arquivo tem um caractere que n\xE3o existe no Windows-1252.";
inline constexpr const char* kWriteInWindows1252 =
    "Escreva-o com os caracteres do Windows-1252 (as letras do portugu\xEAs e das outras "
    "l\xEDnguas da Europa Ocidental)";

}  // namespace profile::texts
