// fuzz_profile: any bytes as the contents of a profile file, read through TIniFile.
//
// Invariants, reading the bytes as they stand (FileText::kBytes): no crash; a readable file is
// refused (ProfileFileError) only for a byte order mark or a NUL byte; every section
// ReadSections lists is found by ReadSection, every key ReadSection lists is found by
// ReadString, also with its ASCII case swapped; a value is at most 2047 bytes, holds no line
// break and stands in the file as it is returned. Reading the file decoded (the settings' way):
// no crash, no error but ProfileFileError, a value of at most 2047 bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/profile/TIniFile.h"
#include "settings/SettingsFile.h"

namespace {

constexpr std::size_t kMaxValueLength = 2047;
// Longer than any value the reader returns, so a result equal to it means "not found".
const std::string kAbsent(kMaxValueLength + 1, '#');
// Bounds the work per input: the reader rereads the file on every call.
constexpr std::size_t kMaxNamesChecked = 8;

// What the bytes reading refuses: a file that is not text in one byte per character.
bool startsWithByteOrderMarkOrHoldsNul(const std::string& contents) {
    return contents.starts_with("\xEF\xBB\xBF") || contents.starts_with("\xFF\xFE") ||
           contents.starts_with("\xFE\xFF") || contents.find('\0') != std::string::npos;
}

std::string swapAsciiCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return text;
}

void checkValue(const std::string& contents, const std::string& value) {
    fuzzing::require(value.size() <= kMaxValueLength, "a value is longer than 2047 bytes");
    fuzzing::require(value.find('\n') == std::string::npos, "a value holds a line break", value);
    fuzzing::require(contents.find(value) != std::string::npos,
                     "a value does not stand in the file", value);
}

void checkListedNames(const profile::TIniFile& ini, const std::string& contents) {
    const std::vector<std::string> sections = ini.ReadSections();
    for (std::size_t s = 0; s < sections.size() && s < kMaxNamesChecked; ++s) {
        const std::string& section = sections[s];
        const std::vector<std::string> keys = ini.ReadSection(section);
        fuzzing::require(keys == ini.ReadSection(swapAsciiCase(section)),
                         "a section's keys depend on the case of its name", section);
        for (std::size_t k = 0; k < keys.size() && k < kMaxNamesChecked; ++k) {
            const std::string value = ini.ReadString(section, keys[k], kAbsent);
            fuzzing::require(value != kAbsent, "a listed key is not found", keys[k]);
            checkValue(contents, value);
            fuzzing::require(
                ini.ReadString(swapAsciiCase(section), swapAsciiCase(keys[k]), kAbsent) == value,
                "a value depends on the case of the names", keys[k]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::ScratchDirectory directory("profile");
    const std::string file = (directory.path() / "Brivanto.ini").string();
    const std::string contents = fuzzing::asText(data, size);
    fuzzing::writeFile(file, contents);
    const profile::TIniFile ini(file, profile::FileText::kBytes);
    const profile::TIniFile decoded(file);
    for (const char* key : {settings::kKeyTipo, settings::kKeyCaminho}) {
        try {
            fuzzing::require(
                decoded.ReadString(settings::kSection, key, "").size() <= kMaxValueLength,
                "a decoded value is longer than 2047 bytes");
            (void)decoded.ReadSections();
        } catch (const profile::ProfileFileError&) {
        }
    }
    try {
        // The program's own look-ups, then names taken from the input's first bytes.
        for (const char* key : {settings::kKeyTipo, settings::kKeySenhaBD, settings::kKeyUsuarioBD,
                                settings::kKeyCaminho, settings::kKeySenhaCriptografada,
                                settings::kKeySenhaInterbase}) {
            checkValue(contents, ini.ReadString(settings::kSection, key, ""));
        }
        const std::string head = contents.substr(0, std::min<std::size_t>(size, 16));
        const std::size_t cut = head.size() / 2;
        const std::string found = ini.ReadString(head.substr(0, cut), head.substr(cut), kAbsent);
        if (found != kAbsent) {
            checkValue(contents, found);
        }
        checkListedNames(ini, contents);
    } catch (const profile::ProfileFileError&) {
        fuzzing::require(startsWithByteOrderMarkOrHoldsNul(contents),
                         "a readable file without a byte order mark or a NUL was refused");
    }
    return 0;
}
