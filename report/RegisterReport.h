#pragma once
// The register report read from the client register: every client examined by the pass's own
// rules (normalisation/ClientFindings.h) and by the post's own check (TTable::refusalOfPost, the
// check the pass's post runs before it writes), counted by section, and the first clients of
// each section kept for the HTML. Nothing is written to the register: its rows are only read,
// three times (the first read notes each document's digest to find those on more than one
// client, the second gathers those clients' keys, the third hands each client with its findings
// and the pass's effect on it to the caller, which writes the CSV line by line).
// Memory: 16 bytes per document, the first keys of each repeated document (RepeatedClients.h),
// the rows kept for the HTML.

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
    bool repeated = false;   // the same document is on another client
    std::string repeatedIn;  // the other clients' keys, joined by ", "
    Effect effect = Effect::Unchanged;
    // Why the pass's post of this row would be refused (effect Stops).
    std::optional<data::PostRefusal> refusal;
};

// The sections a client is counted in: its effect's or its category's, and each finding's.
std::vector<Section> sectionsOf(const ClientRow& row);

// One section's table: its column titles and its first rows (cells, Windows-1252).
struct SectionTable {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::int64_t total = 0;  // clients (documents for Repeated), also those not kept
};

// Where a pass over the register would stop: its first refused row.
struct PassStop {
    std::int64_t rowNumber = 0;  // from 1, in the table's order
    std::string key;
    std::string message;               // the error the pass would show
    std::vector<std::string> reasons;  // the first line of each reason
    bool wholeTable = false;           // refused at every row's edit, before the row is looked at
    std::int64_t rowsWrittenBefore = 0;
};

struct RegisterReport {
    std::int64_t clients = 0;
    bool unfinishedChange = false;         // TTable::holdsUnfinishedChange
    std::optional<PassStop> stop;          // nothing: the pass would run to its end
    std::int64_t rowsWritten = 0;          // the rows the pass would write (before its stop)
    std::vector<std::string> stopReasons;  // each first line any stopping row has, once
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

// Reads the register three times as described above; `registerRead` is called once the first
// two reads are done (the register proved readable), then `eachClient` for every client of the
// third read, in the table's order. Each section keeps at most `rowsKept` rows. The table is
// closed afterwards, also when an error escapes.
RegisterReport readRegister(const RegisterFields& fields, std::size_t rowsKept,
                            const std::function<void()>& registerRead,
                            const std::function<void(const ClientRow&)>& eachClient);

}  // namespace report
