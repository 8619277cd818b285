#pragma once
// The register report's texts for the operator, in Portuguese, in one place. Windows-1252 bytes,
// as every text inside the program; the files are written in UTF-8.

#include <string>

#include "normalisation/ClientFindings.h"

namespace report {

// The HTML's sections, one table each, in the order they appear (and are counted in the chart).
enum class Section {
    RewrittenAsCpf,
    RewrittenAsCnpj,
    RewrittenAsAlphanumericCnpj,
    AlreadyStandard,
    LeftAsStored,
    WrongCheckDigits,
    Repeated,
    TipoDisagrees,
};
inline constexpr std::size_t kSectionCount = 8;

// The section's title ("Seriam reescritos como CPF", ...).
const char* sectionTitle(Section section);

// The category column of a client's CSV line ("Reescrito como CPF", ...).
const char* categoryText(normalisation::RowCategory category);

// Everything the report says of a client beyond its category, joined by ", ": why the number is
// left as stored, wrong check digits, the same document elsewhere, a "Tipo" that disagrees.
std::string reasonText(const normalisation::ClientFindings& findings, bool repeated);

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
