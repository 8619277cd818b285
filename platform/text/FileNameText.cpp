#include "platform/text/FileNameText.h"

#include "platform/text/CodePage.h"

namespace text {
namespace {

// The length of the valid UTF-8 sequence at the start of `bytes` and its code point; 0 when
// the bytes there are no valid sequence.
std::size_t decodeOne(std::string_view bytes, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return length;
}

}  // namespace

std::string fileNameToCp1252(std::string_view fileName) {
    std::string out;
    out.reserve(fileName.size());
    while (!fileName.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = decodeOne(fileName, codePoint);
        if (length == 0) {
            out += fileName.front();
            fileName.remove_prefix(1);
            continue;
        }
        const auto byte = fromUnicode(kCp1252, codePoint);
        out += byte ? static_cast<char>(*byte) : kReplacement;
        fileName.remove_prefix(length);
    }
    return out;
}

}  // namespace text
