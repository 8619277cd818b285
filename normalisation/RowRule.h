#pragma once
// What the pass writes to one row of the client register, from the row's stored values alone:
// the one place where the pass and the register report learn it.

#include <optional>
#include <string_view>

#include "normalisation/DocumentRules.h"

namespace normalisation {

struct RowWrite {
    // The document number; for kind None the stored "CGC" is left as it is.
    DocumentoNormalizado documento;
    // The person type written into "Tipo": only when "Tipo" is null and a document is recognised.
    std::optional<char> tipoFilled;
};

// The row's write: normalizarDocumento(storedCgc), and "F" or "J" for a null "Tipo".
RowWrite rowWrite(std::string_view storedCgc, bool tipoIsNull);

}  // namespace normalisation
