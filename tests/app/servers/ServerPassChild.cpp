// server-pass-child: the program's pass over the register its settings file names, in a process
// of its own, so that a test can kill it part-way.
//
// usage: server-pass-child SETTINGS_FILE [NAME=value ...]
//
// The database is configured from section [BDados] of SETTINGS_FILE as the window configures
// Database1, with the NAME=value engine parameters added; the pass is normalizarCadastro over
// TClientes, exactly as the button runs it. Exits 0 when the pass completes, 1 with the error on
// standard error when it fails, 2 on a wrong command line.

#include <cstdio>
#include <exception>
#include <string>

#include "connection/ConnectionSetup.h"
#include "normalisation/RegisterPass.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TStringField.h"
#include "platform/data/TTable.h"
#include "settings/ConnectionSettings.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: server-pass-child SETTINGS_FILE [NAME=value ...]\n");
        return 2;
    }
    try {
        const settings::ConnectionSettings settings = settings::readConnectionSettings(argv[1]);
        data::TDatabase database("Database1");
        database.setDatabaseName("Confeccao");
        database.setLoginPrompt(false);
        connection::configureDatabase(database, settings);
        for (int i = 2; i < argc; ++i) {
            database.addParam(argv[i]);
        }
        database.setConnected(true);
        data::TTable clientes("TClientes");
        data::TStringField cliente(clientes, "TClientesCliente", "Cliente", 4);
        data::TStringField cgc(clientes, "TClientesCGC", "CGC", 20);
        data::TStringField tipo(clientes, "TClientesTipo", "Tipo", 1);
        clientes.setDatabaseName("Confeccao");
        clientes.setTableName("Cad_Clientes");
        normalisation::normalizarCadastro(clientes, cgc, tipo);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
