#pragma once
// The client register as the program reaches it, defined once: the table Cad_Clientes of the
// database Confeccao behind the component TClientes, the three persistent fields the program
// binds with the sizes a written value is cut to, and the visit of its rows that the pass and
// the report share. The window holds these components as members of its own and configures
// them from here; every other program that reaches the register (the report, the crash
// harness, the benchmarks, the tests) holds a Register.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/data/TDatabase.h"
#include "platform/data/TStringField.h"
#include "platform/data/TTable.h"

namespace normalisation {

// One persistent field of the register.
struct RegisterField {
    const char* componentName;
    const char* fieldName;  // the column it binds to
    std::size_t size;       // the characters a written value is cut to
    bool readOnly = false;  // read and never written: the table opens to change the others only
};

class Register {
  public:
    static constexpr const char* kDatabaseComponent = "Database1";
    static constexpr const char* kDatabaseName = "Confeccao";
    static constexpr const char* kStoredPath = "C:\\Brivanto\\Sistemas\\Telvar\\Dados";
    static constexpr const char* kTableComponent = "TClientes";
    static constexpr const char* kTableName = "Cad_Clientes";
    static constexpr RegisterField kCliente{"TClientesCliente", "Cliente", 4, true};
    static constexpr RegisterField kCgc{"TClientesCGC", "CGC", 20};
    static constexpr RegisterField kTipo{"TClientesTipo", "Tipo", 1};

    // The database component as stored with the window: the register's database on the
    // Paradox driver ("STANDARD") with the tables in `path` (the stored directory unless given),
    // DEFAULT DRIVER "PARADOX", ENABLE BCD "FALSE", and no login prompt. Replaces the
    // parameters it had.
    static void configureDatabase(data::TDatabase& database, const std::string& path = kStoredPath);
    // Points the table component at the register: its database and its table.
    static void configureTable(data::TTable& table);
    // The persistent field `field` of `table`, registered with it: the table's fields are in
    // the order of these calls.
    static data::TStringField makeField(data::TTable& table, const RegisterField& field);

    // The components, configured as the window configures them, the database not connected.
    Register();
    Register(const Register&) = delete;
    Register& operator=(const Register&) = delete;

    // Points the database at the Paradox tables in `directory` instead of the stored one.
    void useParadoxDirectory(const std::string& directory);

    data::TDatabase database;
    data::TTable clientes;
    data::TStringField cliente;
    data::TStringField cgc;
    data::TStringField tipo;
};

// Visits the rows of the open register the way the pass does: the record count is read once,
// then that many rows are visited from where the table stands after opening (its first row):
// `eachRow()` on the row, then next(), then `rowDone(rowsDone, count)`. A count the engine
// cannot tell (-1) visits no row. An exception from either callback ends the visit.
template <typename EachRow, typename RowDone>
void visitRows(data::TTable& clientes, EachRow&& eachRow, RowDone&& rowDone) {
    const std::int64_t count = clientes.recordCount();
    for (std::int64_t row = 0; row < count; ++row) {
        eachRow();
        clientes.next();
        rowDone(row + 1, count);
    }
}

template <typename EachRow>
void visitRows(data::TTable& clientes, EachRow&& eachRow) {
    visitRows(clientes, eachRow, [](std::int64_t, std::int64_t) {});
}

}  // namespace normalisation
