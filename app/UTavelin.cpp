#include "app/UTavelin.h"

#include <cstdint>

#include "connection/ConnectionSetup.h"
#include "normalisation/Register.h"
#include "normalisation/RegisterPass.h"
#include "platform/data/ClientYield.h"
#include "platform/ui/BusyTask.h"
#include "platform/ui/ShowMessage.h"
#include "platform/ui/TApplication.h"
#include "settings/ConnectionSettings.h"
#include "settings/DescriptografarSenha.h"

TFTavelin* FTavelin = nullptr;

namespace {

using normalisation::Register;

// The window as designed, in pixels at 96 dpi.
constexpr int kOuterWidth = 190;
constexpr int kOuterHeight = 101;

}  // namespace

TFTavelin::TFTavelin()
    : Button1(this),
      TClientes(Register::kTableComponent),
      TClientesCliente(Register::makeField(TClientes, Register::kCliente)),
      TClientesCGC(Register::makeField(TClientes, Register::kCgc)),
      TClientesTipo(Register::makeField(TClientes, Register::kTipo)),
      Database1(Register::kDatabaseComponent) {
    setCaption("Tavelin");
    setOuterSize(kOuterWidth, kOuterHeight);
    setOnCreate([this](ui::TObject* sender) { FormCreate(sender); });

    Button1.setCaption("Executar processo");
    Button1.setBounds(10, 20, 151, 29);
    Button1.setOnClick([this](ui::TObject* sender) { Button1Click(sender); });

    Register::configureTable(TClientes);
    Register::configureDatabase(Database1);
}

void TFTavelin::Button1Click(ui::TObject* /*sender*/) {
    if (m_configurationError) {
        std::rethrow_exception(m_configurationError);
    }
    {
        // The busy cursor while the pass runs, the arrow afterwards also when an error ends it
        // part-way. The window keeps answering the window system between rows, and what the
        // operator typed or clicked meanwhile is dropped before the outcome's box opens; the
        // engine lets the window in also while it commits a step of many rows.
        ui::BusyTask busy(ui::application());
        const data::ScopedClientYield insideTheEngine([&busy] { busy.keepAnswering(); });
        normalisation::normalizarCadastro(
            TClientes, TClientesCGC, TClientesTipo,
            [&busy](std::int64_t done, std::int64_t total) { busy.stepDone(done, total); });
    }
    ui::ShowMessage("Processo realizado com sucesso");
}

void TFTavelin::FormCreate(ui::TObject* /*sender*/) {
    m_configurationError = nullptr;
    try {
        connection::configureDatabase(Database1, settings::readConnectionSettings());
    } catch (...) {
        m_configurationError = std::current_exception();
        throw;
    }
    Database1.setConnected(true);
}

std::string TFTavelin::DescriptografarSenha(const std::string& encoded) {
    return settings::DescriptografarSenha(encoded);
}
