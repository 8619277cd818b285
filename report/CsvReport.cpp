#include "report/CsvReport.h"

#include <initializer_list>

#include "platform/text/CodePage.h"

namespace report {
namespace {

// Whether a spreadsheet could read the cell as a formula (OWASP's list for CSV injection).
bool mayBeReadAsFormula(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    if (text[0] == '\t' || text[0] == '\r' || text[0] == '\n') {
        return true;
    }
    const std::size_t first = text.find_first_not_of(" \"'");
    if (first == std::string_view::npos) {
        return false;
    }
    const char c = text[first];
    return c == '=' || c == '+' || c == '-' || c == '@';
}

bool needsQuotes(std::string_view text) {
    for (const char c : text) {
        if (c == ';' || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Appends one cell from Windows-1252 text, guarded and quoted, in UTF-8. A million lines pass
// here: ASCII text, nearly all of it, is copied without a conversion.
void appendCell(std::string& out, std::string_view value) {
    std::string converted;
    std::string_view text = value;
    if (!isAscii(value)) {
        converted = text::cp1252ToUtf8(value);
        text = converted;
    }
    const bool quoted = needsQuotes(text);
    if (quoted) {
        out += '"';
    }
    if (mayBeReadAsFormula(text)) {
        out += '\'';
    }
    if (!quoted) {
        out.append(text);
        return;
    }
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

void appendLine(std::string& out, std::initializer_list<std::string_view> values) {
    bool first = true;
    for (const std::string_view value : values) {
        if (!first) {
            out += ';';
        }
        first = false;
        appendCell(out, value);
    }
    out += "\r\n";
}

}  // namespace

std::string csvHeader() {
    std::string header = "\xEF\xBB\xBF";
    appendLine(header,
               {"Cliente", "CGC gravado", "Tipo gravado", "Categoria", "Motivo", "CGC escrito",
                "Tipo a preencher", "Efeito do processo", "D\xEDgitos verificadores", "Repetido em",
                "Zeros \xE0 esquerda", "Observa\xE7\xE3o"});
    return header;
}

void appendCsvLine(std::string& out, const ClientRow& row) {
    const auto& filled = row.findings.write.tipoFilled;
    const std::string tipoToFill = filled ? std::string(1, *filled) : std::string();
    // A row that stops the pass: the pass's reasons, each the first line of its message.
    std::string reason;
    if (row.refusal) {
        for (const std::string& refused : row.refusal->reasons) {
            reason += (reason.empty() ? "" : "; ") + refused;
        }
    } else {
        reason = reasonText(row.findings, row.repeated);
    }
    appendLine(out, {row.key, row.cgc.value_or(""), row.tipo.value_or(""),
                     categoryText(row.findings.category), reason,
                     row.findings.write.documento.written, tipoToFill, effectText(row.effect),
                     checkDigitsText(row.findings.checkDigits), row.repeatedIn,
                     leadingZerosText(row.findings, row.tipo), observationText(row.findings)});
}

}  // namespace report
