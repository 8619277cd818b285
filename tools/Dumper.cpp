/*
 * Turns a table or secondary index file into lines of text. dumpTable checks the header, settles
 * the code page through dumpCodePage and obtains the chain before it prints, then cuts each record
 * into fields, decodes them and passes the results through escapeCell.
 */
#include "tools/Dumper.h"

#include "platform/text/CodePage.h"
#include "tools/FieldCodec.h"
#include "tools/TableFile.h"

namespace tools {

int dumpCodePage(const Header& header, const std::string& fileName, int override) {
    // Files before version 4.x have no code page field.
    const bool declares = header.version >= 5;
    // An override wins over the header: 437 given for a table that declares 1252 reads it as 437.
    const int codePage = override != 0 ? override : declares ? header.codePage : kVersion3CodePage;
    if (!text::isSupportedCodePage(codePage)) {
        throw FormatError(fileName + ": code page " + std::to_string(codePage) +
                          " is not supported (read it as 437, 850 or 1252 with --codepage)");
    }
    return codePage;
}

std::string escapeCell(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // The backslash is escaped too, so a value holding a backslash and a "t" differs from one
        // holding a tab. Working by byte suits UTF-8, where these three never occur inside a
        // longer character.
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void dumpTable(const std::filesystem::path& file, std::ostream& out, int codePageOverride) {
    const TableFile table(file);
    const Header& h = table.header();
    const std::string name = file.string();
    if (!h.isTable() && !h.isSecondaryIndex()) {
        throw FormatError(name + ": not a table (file type " + std::to_string(h.fileType) + ")");
    }
    if (h.encrypted) {
        throw FormatError(name + ": the table is encrypted");
    }
    const int codePage = dumpCodePage(h, name, codePageOverride);
    const auto chain = table.chain();

    std::string line;
    for (std::size_t i = 0; i < h.fields.size(); ++i) {
        if (i) {
            line += '\t';
        }
        line += escapeCell(h.fields[i].rawName);
    }
    line += '\n';
    out << line;
    for (const auto& b : chain) {
        for (int r = 0; r < b.records; ++r) {
            const auto record = b.record(r, h.recordSize);
            line.clear();
            // Offset of the current field in the record; fields of 4, 10 and 2 bytes are read at
            // 0, 4 and 14.
            std::size_t at = 0;
            for (std::size_t i = 0; i < h.fields.size(); ++i) {
                const FieldDescriptor& f = h.fields[i];
                if (i) {
                    line += '\t';
                }
                line += escapeCell(decodeValue(f, record.subspan(at, f.recordBytes()), codePage));
                at += f.recordBytes();
            }
            line += '\n';
            out << line;
        }
    }
    // Buffered output may fail only when flushed, so the stream is tested after this.
    out.flush();
    if (!out) {
        throw FormatError(name + ": error writing the dump");
    }
}

}  // namespace tools
