#include "normalisation/RegisterPass.h"

#include <cstdint>
#include <exception>
#include <string>

#include "normalisation/DocumentRules.h"
#include "normalisation/Register.h"
#include "normalisation/RowRule.h"
#include "platform/data/Errors.h"

namespace normalisation {
namespace {

// The row is put into edit mode before its document number is read: the edit re-reads the row
// under its lock, so a value another user wrote since the table was positioned is the one
// rewritten, never overwritten with a form of the older one.
void treatCurrentRow(data::TTable& clientes, data::TStringField& cgc, data::TStringField& tipo) {
    clientes.edit();
    const RowWrite write = rowWrite(cgc.asString(), tipo.isNull());
    const PassSettings settings = passSettings(write, cgc, tipo);
    for (const data::FieldSetting& setting : settings.fields()) {
        setting.field->setAsString(setting.value);
    }
    clientes.post();
}

}  // namespace

PassSettings passSettings(const RowWrite& write, data::TStringField& cgc,
                          data::TStringField& tipo) {
    PassSettings settings;
    if (write.documento.kind != DocumentKind::None) {
        if (write.tipoFilled) {
            settings.settings[settings.count++] = {&tipo, std::string_view(&*write.tipoFilled, 1)};
        }
        settings.settings[settings.count++] = {&cgc, write.documento.written};
    }
    return settings;
}

void normalizarCadastro(data::TTable& clientes, data::TStringField& cgc, data::TStringField& tipo,
                        const RowDone& rowDone) {
    try {
        clientes.open();
        visitRows(
            clientes, [&] { treatCurrentRow(clientes, cgc, tipo); },
            [&](std::int64_t rowsDone, std::int64_t count) {
                if (rowDone) {
                    rowDone(rowsDone, count);
                }
            });
        clientes.close();
    } catch (...) {
        // The register is left closed; a failure of that is added to the error that ended the
        // pass rather than hiding it.
        data::rethrowAfterCleanup([&] {
            clientes.cancel();
            clientes.close();
        });
    }
}

}  // namespace normalisation
