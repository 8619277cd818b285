#pragma once
// The normalisation pass over the client register: every row's document number rewritten in
// its standard form and an empty person type filled in.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "normalisation/RowRule.h"
#include "platform/data/TStringField.h"
#include "platform/data/TTable.h"

namespace normalisation {

// The fields the pass sets on a row for `write`, in the order it sets them: "Tipo" when it fills
// it, then "CGC" when a document is recognised (also when the written form is the stored one).
// The pass sets them between edit() and post(); the register report asks the table whether that
// post would be accepted (TTable::refusalOfPost). The values are views of `write`, which must
// outlive them; nothing is allocated, as every row of a pass comes here.
struct PassSettings {
    std::array<data::FieldSetting, 2> settings{};
    std::size_t count = 0;
    std::span<const data::FieldSetting> fields() const { return {settings.data(), count}; }
};
PassSettings passSettings(const RowWrite& write, data::TStringField& cgc, data::TStringField& tipo);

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
