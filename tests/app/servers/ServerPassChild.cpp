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
#include "normalisation/Register.h"
#include "normalisation/RegisterPass.h"
#include "settings/ConnectionSettings.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: server-pass-child SETTINGS_FILE [NAME=value ...]\n");
        return 2;
    }
    try {
        const settings::ConnectionSettings settings = settings::readConnectionSettings(argv[1]);
        normalisation::Register reg;
        connection::configureDatabase(reg.database, settings);
        for (int i = 2; i < argc; ++i) {
            reg.database.addParam(argv[i]);
        }
        reg.database.setConnected(true);
        normalisation::normalizarCadastro(reg.clientes, reg.cgc, reg.tipo);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
