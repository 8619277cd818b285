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

std::string line(std::initializer_list<std::string_view> values) {
    std::string text;
    bool first = true;
    for (const std::string_view value : values) {
        if (!first) {
            text += ';';
        }
        first = false;
        text += csvCell(value);
    }
    return text + "\r\n";
}

}  // namespace

std::string csvCell(std::string_view value) {
    std::string text = text::cp1252ToUtf8(value);
    if (mayBeReadAsFormula(text)) {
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

std::string csvHeader() {
    return "\xEF\xBB\xBF" + line({"Cliente", "CGC gravado", "Tipo gravado", "Categoria", "Motivo",
                                  "CGC escrito", "Tipo a preencher", "Efeito do processo",
                                  "D\xEDgitos verificadores", "Repetido em",
                                  "Zeros \xE0 esquerda", "Observa\xE7\xE3o"});
}

std::string csvLine(const ClientRow& row) {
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
    return line({row.key, row.cgc.value_or(""), row.tipo.value_or(""),
                 categoryText(row.findings.category), reason, row.findings.write.documento.written,
                 tipoToFill, effectText(row.effect), checkDigitsText(row.findings.checkDigits),
                 row.repeatedIn, leadingZerosText(row.findings, row.tipo),
                 observationText(row.findings)});
}

}  // namespace report
