#include "report/RegisterReport.h"

#include <exception>
#include <map>

#include "normalisation/DuplicateDocuments.h"
#include "normalisation/Register.h"
#include "platform/data/Errors.h"

namespace report {
namespace {

using normalisation::RowCategory;
using normalisation::TipoFinding;

std::optional<std::string> valueOf(const data::TStringField& field) {
    return field.isNull() ? std::nullopt : std::optional<std::string>(field.asString());
}

// Reads the rows of the open table as the pass visits them.
template <typename Visit>
void readRows(const RegisterFields& fields, Visit&& visit) {
    normalisation::visitRows(fields.clientes, [&] {
        ClientRow client{fields.cliente.asString(), valueOf(fields.cgc), valueOf(fields.tipo), {}};
        client.findings = normalisation::examineClient(client.cgc, client.tipo);
        visit(std::move(client));
    });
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

std::vector<std::string> cellsFor(Section section, const ClientRow& row) {
    const std::string& written = row.findings.write.documento.written;
    switch (section) {
        case Section::RewrittenAsCpf:
        case Section::RewrittenAsCnpj:
        case Section::RewrittenAsAlphanumericCnpj:
            return {row.key, shown(row.cgc), written, shown(row.tipo), tipoToFill(row)};
        case Section::AlreadyStandard:
            return {row.key, shown(row.cgc), shown(row.tipo)};
        case Section::LeftAsStored:
        case Section::TipoDisagrees:
            return {row.key, shown(row.cgc), shown(row.tipo), reasonText(row.findings, false)};
        case Section::WrongCheckDigits:
            return {row.key, shown(row.cgc), written};
        case Section::Repeated:
            break;
    }
    return {};
}

std::array<SectionTable, kSectionCount> emptySections() {
    const std::vector<std::string> rewritten{"Cliente", "CGC gravado", "CGC escrito",
                                             "Tipo gravado", "Tipo a preencher"};
    std::array<SectionTable, kSectionCount> sections;
    sections[std::size_t(Section::RewrittenAsCpf)].columns = rewritten;
    sections[std::size_t(Section::RewrittenAsCnpj)].columns = rewritten;
    sections[std::size_t(Section::RewrittenAsAlphanumericCnpj)].columns = rewritten;
    sections[std::size_t(Section::AlreadyStandard)].columns = {"Cliente", "CGC", "Tipo"};
    sections[std::size_t(Section::LeftAsStored)].columns = {"Cliente", "CGC gravado", "Tipo",
                                                            "Motivo"};
    sections[std::size_t(Section::WrongCheckDigits)].columns = {"Cliente", "CGC gravado",
                                                                "CGC escrito"};
    sections[std::size_t(Section::Repeated)].columns = {"Documento", "Clientes"};
    sections[std::size_t(Section::TipoDisagrees)].columns = {"Cliente", "CGC gravado", "Tipo",
                                                             "Motivo"};
    return sections;
}

}  // namespace

std::vector<Section> sectionsOf(const ClientRow& row) {
    std::vector<Section> sections{sectionOfCategory(row.findings.category)};
    if (row.findings.wrongCheckDigits) {
        sections.push_back(Section::WrongCheckDigits);
    }
    if (row.repeated) {
        sections.push_back(Section::Repeated);
    }
    if (row.findings.tipo != TipoFinding::None) {
        sections.push_back(Section::TipoDisagrees);
    }
    return sections;
}

RegisterReport readRegister(const RegisterFields& fields, std::size_t rowsKept,
                            const std::function<void(const ClientRow&)>& eachClient) {
    RegisterReport report;
    report.sections = emptySections();
    normalisation::DuplicateDocuments duplicates;
    // The repeated documents' clients, by written document; kept for the first rowsKept only.
    std::map<std::string, std::string> repeatedKeys;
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
        readRows(fields, [&](ClientRow&& row) {
            row.repeated = duplicates.isRepeated(row.findings.write.documento);
            ++report.clients;
            for (const Section section : sectionsOf(row)) {
                SectionTable& table = report.sections[std::size_t(section)];
                if (section == Section::Repeated) {
                    const std::string& document = row.findings.write.documento.written;
                    const auto found = repeatedKeys.find(document);
                    if (found != repeatedKeys.end()) {
                        found->second += ", " + row.key;
                    } else if (repeatedKeys.size() < rowsKept) {
                        repeatedKeys.emplace(document, row.key);
                    }
                    continue;
                }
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
    for (auto& [document, keys] : repeatedKeys) {
        repeated.rows.push_back({document, keys});
    }
    return report;
}

}  // namespace report
