#pragma once
// The text of a profile file in the forms a site saves it in. Windows' own profile functions
// read ANSI files and UTF-16 files with a byte-order mark; today's Notepad saves UTF-8, without
// a byte-order mark unless asked. So:
//   - a file that opens with the UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian)
//     is UTF-16;
//   - a file that opens with the UTF-8 byte-order mark is UTF-8, and must be valid UTF-8;
//   - a mark followed by another one (in either form) is refused: the file was converted twice
//     and its text was not written to be read this way;
//   - a file without a mark that holds NUL bytes is UTF-16 when its NULs say so (all at odd
//     offsets: little-endian; all at even ones: big-endian; in at least every other unit, as in
//     the mostly ASCII text of a settings file), and is refused otherwise: taking it for a file
//     without the section would send the program to the default register, which nobody named;
//   - a file without a byte-order mark that holds bytes above 127 and is valid UTF-8 as a whole
//     is UTF-8: Windows-1252 text with accents almost never is (an accented letter is one byte
//     there, followed by a plain letter, which UTF-8 refuses);
//   - any other file is Windows-1252, its bytes taken as they stand.

#include <string>

namespace profile {

struct ProfileText {
    // The text without its byte-order mark: UTF-8 when `utf8`, else the file's own bytes.
    std::string text;
    bool utf8 = false;
};

// The text of the profile file `path` whose bytes are `bytes`. Throws ProfileFileError naming
// the file and what is wrong when it opens with a byte-order mark that its bytes then
// contradict (UTF-8 that is not valid, UTF-16 of an odd number of bytes, a second mark), or
// holds NUL bytes that are not those of UTF-16 text.
ProfileText decodeProfileText(const std::string& path, const std::string& bytes);

}  // namespace profile
