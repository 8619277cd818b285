#pragma once
// The window's data components for the client register, pointed at a directory of Paradox
// tables, and the register's layout as the tests make it.

#include <filesystem>

#include "normalisation/Register.h"
#include "normalisation/RegisterPass.h"

namespace testsupport {

constexpr const char* kRegisterFields = "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40";

// The register's components (normalisation::Register) over the Paradox tables in `dir`.
struct ParadoxRegister : normalisation::Register {
    explicit ParadoxRegister(const std::filesystem::path& dir) {
        useParadoxDirectory(dir.string());
    }
    void pass() { normalisation::normalizarCadastro(clientes, cgc, tipo); }
};

}  // namespace testsupport
