#pragma once
// The register report read from the client register: every client examined by the pass's own
// rules (normalisation/ClientFindings.h), counted by section, and the first clients of each
// section kept for the HTML. Nothing is written to the register: its rows are only read, twice
// (the first read notes each document's digest to find those on more than one client, the
// second hands each client with its findings to the caller, which writes the CSV line by line).
// Memory: 16 bytes per document, the rows kept for the HTML and the repeated documents' keys.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "normalisation/ClientFindings.h"
#include "platform/data/TStringField.h"
#include "platform/data/TTable.h"
#include "report/ReportTexts.h"

namespace report {

// One client as stored, with what the report finds. Texts Windows-1252; nullopt for null.
struct ClientRow {
    std::string key;
    std::optional<std::string> cgc;
    std::optional<std::string> tipo;
    normalisation::ClientFindings findings;
    bool repeated = false;  // the same document is on another client
};

// The sections a client is counted in: its category's, and each of its findings'.
std::vector<Section> sectionsOf(const ClientRow& row);

// One section's table: its column titles and its first rows (cells, Windows-1252).
struct SectionTable {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::int64_t total = 0;  // clients (documents for Repeated), also those not kept
};

struct RegisterReport {
    std::int64_t clients = 0;
    bool unfinishedChange = false;  // TTable::holdsUnfinishedChange
    std::array<SectionTable, kSectionCount> sections;
};

// The register's components as the window program has them: the table and its key, "CGC" and
// "Tipo" fields, its database already configured.
struct RegisterFields {
    data::TTable& clientes;
    data::TStringField& cliente;
    data::TStringField& cgc;
    data::TStringField& tipo;
};

// Reads the register twice as described above; `eachClient` is called for every client of the
// second read, in the table's order. Each section keeps at most `rowsKept` rows. The table is
// closed afterwards, also when an error escapes.
RegisterReport readRegister(const RegisterFields& fields, std::size_t rowsKept,
                            const std::function<void(const ClientRow&)>& eachClient);

}  // namespace report
