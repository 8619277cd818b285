#pragma once
// The client registers the crash harness kills passes over: each kind of table prepared once in
// a pristine directory, with its rows as they stand before the pass and as the pass must leave
// them. A trial works on a fresh copy of the pristine directory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "normalisation/Register.h"

namespace reliability {

using Row = std::vector<std::string>;  // UTF-8 cells as the dumper prints them; empty is null

// The table the pass opens, in every kind's directory.
constexpr const char* kRegisterTable = normalisation::Register::kTableName;

struct RegisterKind {
    std::string name;  // "keyed-b1", "corpus-customer", ...
    std::string description;
    // The Paradox driver's step size for passes over this kind (0: the driver's own), so that
    // a pass spans several journal steps and kills land between committed steps.
    std::size_t stepJournalBytes = 0;
};

// The kinds named in `list`, "keyed-b1,unkeyed-b1,...", as given (empty items dropped).
std::vector<std::string> splitKindList(const std::string& list);

// Every kind the harness knows, in the order it runs them. corpus-customer needs the shared
// corpus; the others are made by the table maker.
std::vector<RegisterKind> allRegisterKinds();

// One prepared register: its pristine files, and what the pass must do to them.
struct PreparedRegister {
    RegisterKind kind;
    std::filesystem::path pristineDir;
    Row fieldNames;
    std::vector<Row> before;  // in chain order
    std::vector<Row> after;   // the same rows after a complete pass
    std::size_t keyColumn = 0;
    std::size_t cgcColumn = 0;
    std::size_t tipoColumn = 0;
    int blocks = 0;
    // Rows the pass changes: one write each, in chain order.
    std::vector<std::size_t> changedRows;

    std::filesystem::path dbFile(const std::filesystem::path& dir) const;
};

// Prepares `kind` in a new directory `dir` (which must not exist). `seed` chooses the sample
// rows. `corpusDir` is the shared Paradox corpus (for corpus-customer). Throws
// std::runtime_error naming what is wrong (unknown kind, missing corpus, unexpected layout).
PreparedRegister prepareRegister(const std::string& kindName, const std::filesystem::path& dir,
                                 const std::filesystem::path& corpusDir, std::uint32_t seed);

// Replaces the files of `trialDir` by copies of the pristine ones.
void resetCopy(const PreparedRegister& reg, const std::filesystem::path& trialDir);

// The rows of a table as the dumper prints them (field names first). Throws tools::FormatError.
std::vector<Row> dumpRows(const std::filesystem::path& dbFile);

// What a complete pass makes of the rows: the written form of each CPF/CNPJ in "CGC" and "Tipo"
// filled ("F"/"J") where it is null, by the normalisation rules the program uses.
std::vector<Row> expectedAfterPass(const std::vector<Row>& before, std::size_t cgcColumn,
                                   std::size_t tipoColumn);

}  // namespace reliability
