#pragma once
// The program's window: the button that starts the normalisation pass, the client register's
// table with its three fields, and the database "Confeccao".

#include <exception>
#include <string>

#include "platform/data/TDatabase.h"
#include "platform/data/TStringField.h"
#include "platform/data/TTable.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TForm.h"

class TFTavelin : public ui::TForm {
  public:
    // Builds the window and its components with their stored values; the creation handler
    // FormCreate is run afterwards by ui::TApplication::createForm.
    TFTavelin();

    ui::TButton Button1;
    data::TTable TClientes;
    data::TStringField TClientesCliente;
    data::TStringField TClientesCGC;
    data::TStringField TClientesTipo;
    data::TDatabase Database1;

    // Click handler of Button1: the normalisation pass. The sender is ignored. When the
    // creation handler could not configure the database from the settings, the press raises
    // that error again and opens no table.
    void Button1Click(ui::TObject* sender);
    // Creation handler: the connection set-up. The sender is ignored. An error raised before
    // the database is configured from the settings (the settings file, the stored password, an
    // unknown kind) is kept for Button1Click; a refused connection is not, as the next press
    // connects again with the same configuration.
    void FormCreate(ui::TObject* sender);
    // Decodes the stored database password (see settings::DescriptografarSenha).
    std::string DescriptografarSenha(const std::string& encoded);

  private:
    // The error that left Database1 unconfigured; null once it is configured. Without it a
    // press would connect with the values stored with the window, a directory the site's
    // settings never named.
    std::exception_ptr m_configurationError;
};

// The program's window, set while it exists.
extern TFTavelin* FTavelin;
