#include "report/RegisterReport.h"

#include <algorithm>
#include <exception>
#include <map>

#include "normalisation/DuplicateDocuments.h"
#include "normalisation/RegisterPass.h"
#include "platform/data/Errors.h"

namespace report {
namespace {

using normalisation::CheckDigitsFinding;
using normalisation::Observation;
using normalisation::RowCategory;
using normalisation::TipoFinding;

std::optional<std::string> valueOf(const data::TStringField& field) {
    return field.isNull() ? std::nullopt : std::optional<std::string>(field.asString());
}

// Reads every row of the open table, from the first, as the pass visits them.
template <typename Visit>
void readRows(const RegisterFields& fields, Visit&& visit) {
    const std::int64_t count = fields.clientes.recordCount();
    for (std::int64_t row = 0; row < count; ++row) {
        ClientRow client;
        client.key = fields.cliente.asString();
        client.cgc = valueOf(fields.cgc);
        client.tipo = valueOf(fields.tipo);
        client.findings = normalisation::examineClient(client.cgc, client.tipo);
        visit(std::move(client));
        fields.clientes.next();
    }
}

bool changesTheRow(RowCategory category) {
    return category == RowCategory::RewrittenAsCpf || category == RowCategory::RewrittenAsCnpj ||
           category == RowCategory::RewrittenAsAlphanumericCnpj;
}

Section sectionOfCategory(RowCategory category) {
    switch (category) {
        case RowCategory::RewrittenAsCpf:
            return Section::RewrittenAsCpf;
        case RowCategory::RewrittenAsCnpj:
            return Section::RewrittenAsCnpj;
        case RowCategory::RewrittenAsAlphanumericCnpj:
            return Section::RewrittenAsAlphanumericCnpj;
        case RowCategory::AlreadyStandard:
            return Section::AlreadyStandard;
        case RowCategory::LeftAsStored:
            break;
    }
    return Section::LeftAsStored;
}

std::string shown(const std::optional<std::string>& value) {
    return value.value_or(std::string());
}

std::string tipoToFill(const ClientRow& row) {
    const auto& filled = row.findings.write.tipoFilled;
    return filled ? std::string(1, *filled) : std::string();
}

std::string refusalReasons(const ClientRow& row) {
    std::string text;
    if (row.refusal) {
        for (const std::string& reason : row.refusal->reasons) {
            text += (text.empty() ? "" : "; ") + reason;
        }
    }
    return text;
}

std::vector<std::string> cellsFor(Section section, const ClientRow& row) {
    const std::string& written = row.findings.write.documento.written;
    switch (section) {
        case Section::StopsThePass:
            return {row.key, shown(row.cgc), written, refusalReasons(row)};
        case Section::WrongCheckDigits:
            return {row.key, shown(row.cgc), written, observationText(row.findings)};
        case Section::LeadingZeros:
            return {row.key, shown(row.cgc), shown(row.tipo), leadingZerosText(row.findings, row.tipo)};
        case Section::Placeholder:
        case Section::WordInPlace:
            return {row.key, shown(row.cgc), shown(row.tipo), observationText(row.findings)};
        case Section::NotReached:
        case Section::RewrittenAsCpf:
        case Section::RewrittenAsCnpj:
        case Section::RewrittenAsAlphanumericCnpj:
            return {row.key, shown(row.cgc), written, shown(row.tipo), tipoToFill(row)};
        case Section::AlreadyStandard:
            return {row.key, shown(row.cgc), shown(row.tipo)};
        case Section::LeftAsStored:
        case Section::TipoDisagrees:
            return {row.key, shown(row.cgc), shown(row.tipo), reasonText(row.findings, false)};
        case Section::Repeated:
            break;
    }
    return {};
}

std::array<SectionTable, kSectionCount> emptySections() {
    const std::vector<std::string> rewritten{"Cliente", "CGC gravado", "CGC escrito",
                                             "Tipo gravado", "Tipo a preencher"};
    const std::vector<std::string> observed{"Cliente", "CGC gravado", "Tipo",
                                            "Observa\xE7\xE3o"};
    std::array<SectionTable, kSectionCount> sections;
    const auto set = [&](Section section, std::vector<std::string> columns) {
        sections[std::size_t(section)].columns = std::move(columns);
    };
    set(Section::StopsThePass, {"Cliente", "CGC gravado", "CGC escrito", "Motivo"});
    set(Section::WrongCheckDigits, {"Cliente", "CGC gravado", "CGC escrito", "Observa\xE7\xE3o"});
    set(Section::Repeated, {"Documento", "Clientes"});
    set(Section::TipoDisagrees, {"Cliente", "CGC gravado", "Tipo", "Motivo"});
    set(Section::LeadingZeros, {"Cliente", "CGC gravado", "Tipo", "Com os zeros de volta"});
    set(Section::Placeholder, observed);
    set(Section::WordInPlace, observed);
    set(Section::LeftAsStored, {"Cliente", "CGC gravado", "Tipo", "Motivo"});
    set(Section::NotReached, rewritten);
    set(Section::RewrittenAsCpf, rewritten);
    set(Section::RewrittenAsCnpj, rewritten);
    set(Section::RewrittenAsAlphanumericCnpj, rewritten);
    set(Section::AlreadyStandard, {"Cliente", "CGC", "Tipo"});
    return sections;
}

// The other clients' keys of a repeated document, joined by ", ".
std::string othersThan(const std::vector<std::string>& keys, const std::string& own) {
    std::string text;
    bool ownSkipped = false;
    for (const std::string& key : keys) {
        if (key == own && !ownSkipped) {
            ownSkipped = true;
            continue;
        }
        text += (text.empty() ? "" : ", ") + key;
    }
    return text;
}

std::string allOf(const std::vector<std::string>& keys) {
    return othersThan(keys, {});
}

// What the pass does to `row`, the `number`th it visits, given where it stopped so far.
void decideEffect(const RegisterFields& fields, ClientRow& row, std::int64_t number,
                  RegisterReport& report) {
    const std::vector<data::FieldSetting> settings =
        normalisation::passSettings(row.findings.write, fields.cgc, fields.tipo);
    const bool wholeTableRefused = report.stop && report.stop->wholeTable;
    if (!wholeTableRefused) {
        row.refusal = fields.clientes.refusalOfPost(settings);
    }
    if (row.refusal) {
        row.effect = Effect::Stops;
        for (const std::string& reason : row.refusal->reasons) {
            if (std::find(report.stopReasons.begin(), report.stopReasons.end(), reason) ==
                report.stopReasons.end()) {
                report.stopReasons.push_back(reason);
            }
        }
        if (!report.stop) {
            report.stop = PassStop{number,
                                   row.key,
                                   row.refusal->message,
                                   row.refusal->reasons,
                                   row.refusal->wholeTable,
                                   report.rowsWritten};
        }
        return;
    }
    if (!changesTheRow(row.findings.category)) {
        row.effect = Effect::Unchanged;
    } else if (report.stop) {
        row.effect = Effect::NotReached;
    } else {
        row.effect = Effect::Rewritten;
        ++report.rowsWritten;
    }
}

}  // namespace

std::vector<Section> sectionsOf(const ClientRow& row) {
    std::vector<Section> sections;
    switch (row.effect) {
        case Effect::Stops:
            sections.push_back(Section::StopsThePass);
            break;
        case Effect::NotReached:
            sections.push_back(Section::NotReached);
            break;
        case Effect::Rewritten:
        case Effect::Unchanged:
            sections.push_back(sectionOfCategory(row.findings.category));
            break;
    }
    const normalisation::ClientFindings& findings = row.findings;
    if (findings.checkDigits == CheckDigitsFinding::Wrong) {
        sections.push_back(Section::WrongCheckDigits);
    }
    if (row.repeated) {
        sections.push_back(Section::Repeated);
    }
    if (findings.tipo != TipoFinding::None) {
        sections.push_back(Section::TipoDisagrees);
    }
    if (!findings.leadingZeros.empty()) {
        sections.push_back(Section::LeadingZeros);
    }
    if (findings.observation == Observation::Placeholder) {
        sections.push_back(Section::Placeholder);
    } else if (findings.observation != Observation::None) {
        sections.push_back(Section::WordInPlace);
    }
    return sections;
}

RegisterReport readRegister(const RegisterFields& fields, std::size_t rowsKept,
                            const std::function<void()>& registerRead,
                            const std::function<void(const ClientRow&)>& eachClient) {
    RegisterReport report;
    report.sections = emptySections();
    normalisation::DuplicateDocuments duplicates;
    // The clients of each repeated document, by written document.
    std::map<std::string, std::vector<std::string>> repeatedKeys;
    try {
        fields.clientes.open();
        report.unfinishedChange = fields.clientes.holdsUnfinishedChange();
        const std::int64_t count = fields.clientes.recordCount();
        duplicates.reserve(count > 0 ? std::size_t(count) : 0);
        readRows(fields,
                 [&](const ClientRow& row) { duplicates.add(row.findings.write.documento); });
        fields.clientes.close();
        duplicates.seal();

        fields.clientes.open();
        readRows(fields, [&](const ClientRow& row) {
            if (duplicates.isRepeated(row.findings.write.documento)) {
                repeatedKeys[row.findings.write.documento.written].push_back(row.key);
            }
        });
        fields.clientes.close();
        registerRead();

        fields.clientes.open();
        std::int64_t number = 0;
        readRows(fields, [&](ClientRow&& row) {
            ++report.clients;
            decideEffect(fields, row, ++number, report);
            if (duplicates.isRepeated(row.findings.write.documento)) {
                row.repeated = true;
                row.repeatedIn = othersThan(repeatedKeys[row.findings.write.documento.written], row.key);
            }
            for (const Section section : sectionsOf(row)) {
                if (section == Section::Repeated) {
                    continue;  // counted by document, below
                }
                SectionTable& table = report.sections[std::size_t(section)];
                ++table.total;
                if (table.rows.size() < rowsKept) {
                    table.rows.push_back(cellsFor(section, row));
                }
            }
            eachClient(row);
        });
        fields.clientes.close();
    } catch (...) {
        data::rethrowAfterCleanup([&] { fields.clientes.close(); });
    }
    SectionTable& repeated = report.sections[std::size_t(Section::Repeated)];
    repeated.total = std::int64_t(duplicates.repeatedCount());
    for (const auto& [document, keys] : repeatedKeys) {
        if (repeated.rows.size() == rowsKept) {
            break;
        }
        repeated.rows.push_back({document, allOf(keys)});
    }
    return report;
}

}  // namespace report
