#pragma once
// The normalisation pass over the client register: every row's document number rewritten in
// its standard form and an empty person type filled in.

#include <cstdint>
#include <functional>

#include "platform/data/TStringField.h"
#include "platform/data/TTable.h"

namespace normalisation {

// Opens the register and visits its rows (visitRows, Register.h): each row is put into edit
// mode (which re-reads and locks it),
// read, given "Tipo" ("F" or "J", only when null) and the written form of its "CGC" when the
// number is a CPF or a CNPJ, and posted, whether or not anything changed; then the register is
// closed.
//
// `rowDone`, when given, is called after each row with the rows done so far and the record
// count: the caller's chance to keep a window answering during a long pass. It is called once
// per row, so it must be cheap; an exception from it ends the pass as any other failure.
//
// When anything fails part-way, the current row's edit is cancelled and the register closed
// before the error escapes: rows posted before keep their new values, and a later pass starts
// again from the first row.
using RowDone = std::function<void(std::int64_t rowsDone, std::int64_t rowCount)>;
void normalizarCadastro(data::TTable& clientes, data::TStringField& cgc, data::TStringField& tipo,
                        const RowDone& rowDone = {});

}  // namespace normalisation
