/*
 * Builds CSV text from Windows-1252 values: both public functions pass a fixed list of seven
 * values to line(), which runs each through cell() for conversion and quoting and joins the
 * results.
 */
#include "report/CsvReport.h"

#include <initializer_list>

#include "platform/text/CodePage.h"

namespace report {
namespace {

// One cell, from Windows-1252 text.
std::string cell(std::string_view value) {
    std::string text = text::cp1252ToUtf8(value);
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) {
        // This goes in before the quoting test, so the apostrophe ends up inside the quotes: =1;2
        // becomes "'=1;2".
        text.insert(0, 1, '\'');
    }
    if (text.find_first_of(";\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string line(std::initializer_list<std::string_view> values) {
    std::string text;
    bool first = true;
    for (const std::string_view value : values) {
        if (!first) {
            text += ';';
        }
        first = false;
        text += cell(value);
    }
    return text + "\r\n";
}

}  // namespace

std::string csvHeader() {
    // The byte-order mark is already UTF-8, so it stays outside line(), which would convert it as
    // Windows-1252.
    return "\xEF\xBB\xBF" + line({"Cliente", "CGC gravado", "Tipo gravado", "Categoria", "Motivo",
                                  "CGC escrito", "Tipo a preencher"});
}

std::string csvLine(const ClientRow& row) {
    const auto& filled = row.findings.write.tipoFilled;
    const std::string tipoToFill = filled ? std::string(1, *filled) : std::string();
    // The order must match the titles in csvHeader(). A missing value and an empty one both give
    // an empty cell.
    return line({row.key, row.cgc.value_or(""), row.tipo.value_or(""),
                 categoryText(row.findings.category), reasonText(row.findings, row.repeated),
                 row.findings.write.documento.written, tipoToFill});
}

}  // namespace report
