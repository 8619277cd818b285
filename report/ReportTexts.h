#pragma once
// The register report's texts for the operator, in Portuguese, in one place. Windows-1252 bytes,
// as every text inside the program; the files are written in UTF-8.

#include <cstdint>
#include <optional>
#include <string>

#include "normalisation/ClientFindings.h"

namespace report {

// The HTML's sections, one table each, in the order they appear (and are counted in the chart):
// first what needs a person, then what the pass writes.
enum class Section {
    StopsThePass,
    WrongCheckDigits,
    Repeated,
    TipoDisagrees,
    LeadingZeros,
    Placeholder,
    WordInPlace,
    LeftAsStored,
    NotReached,
    RewrittenAsCpf,
    RewrittenAsCnpj,
    RewrittenAsAlphanumericCnpj,
    AlreadyStandard,
};
inline constexpr std::size_t kSectionCount = 13;
// The first section of the rewrites; those before it need a person.
inline constexpr Section kFirstRewriteSection = Section::RewrittenAsCpf;

// What the pass does to a client's row (the CSV's "Efeito do processo").
enum class Effect {
    Rewritten,   // the pass writes the row
    Unchanged,   // the pass posts the row as it is
    Stops,       // the pass stops at this row, or would once it came to it
    NotReached,  // the pass would change the row, but stops before it
};

// The section's title ("Seriam reescritos como CPF", ...).
const char* sectionTitle(Section section);

// The category column of a client's CSV line ("Reescrito como CPF", ...).
const char* categoryText(normalisation::RowCategory category);

// The CSV's "Efeito do processo": "reescrito", "inalterado", "interrompe", "não alcançado".
const char* effectText(Effect effect);

// The CSV's "Dígitos verificadores": "certos", "errados", or empty where not checked.
const char* checkDigitsText(normalisation::CheckDigitsFinding finding);

// The CSV's "Observação": the placeholder, the word in place of a number, a possible
// CAEPF; empty when none.
std::string observationText(const normalisation::ClientFindings& findings);

// The CSV's "Zeros à esquerda": each reading with its zeros put back, its kind and whether
// the stored "Tipo" agrees ("012.345.678-90 (CPF, Tipo F de acordo)"), joined by " ou ".
std::string leadingZerosText(const normalisation::ClientFindings& findings,
                             const std::optional<std::string>& storedTipo);

// Everything the report says of a client beyond its category, joined by ", ": why the number is
// left as stored, wrong check digits, the same document elsewhere, a "Tipo" that disagrees.
std::string reasonText(const normalisation::ClientFindings& findings, bool repeated);

// What the operator does about a refusal of the pass, from its first line (an engine phrase, or
// the component's read-only message).
std::string wayOutOf(const std::string& reason);

// A count as an office in Brazil writes it: "3.000", "1.000.000" (data::countText, signed).
std::string brazilianCount(std::int64_t count);

// The first line of the HTML and of the printed summary: the files hold personal data.
inline constexpr const char* kPersonalDataNotice =
    "Este relat\xF3rio cont\xE9m dados pessoais (CPF e CNPJ de clientes): guarde-o com cuidado e "
    "apague-o depois de usar.";

// The caption of the error box where the report program shows an error (Windows): the window
// program's title, so that an error reads the same from both programs.
inline constexpr const char* kErrorCaption = "Tavelin";

// At the top of the report when the table holds an unfinished step.
inline constexpr const char* kUnfinishedStepNotice =
    "A tabela tem um passo inacabado: um processo do Tavelin parou no meio de uma altera\xE7\xE3o "
    "e alguns clientes podem estar gravados pela metade. Este relat\xF3rio os mostra como "
    "est\xE3o. "
    "Abra a tabela uma vez com o Tavelin, onde ela possa ser gravada, para desfazer o passo.";

}  // namespace report
