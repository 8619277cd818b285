#pragma once
// The Paradox driver's texts for the operator, in Portuguese, in one place (Windows-1252). The
// lines every driver shares (table, field, key, the common failures) are the data layer's, in
// platform/data/Errors.h.

#include <string>

namespace paradox::texts {

inline constexpr const char* kEncrypted =
    "A tabela est\xE1 criptografada (protegida por senha); tabelas criptografadas n\xE3o podem "
    "ser lidas.";
inline constexpr const char* kRemovePassword =
    "Para continuar, tire a senha da tabela no programa que mant\xE9m o banco de dados e "
    "pressione o bot\xE3o de novo.";
inline constexpr const char* kNeedsRebuild =
    "A tabela est\xE1 marcada como precisando ser reconstru\xED"
    "da.";
inline constexpr const char* kRebuildFirst =
    "Reconstrua-a com o Paradox antes de usar este programa.";

inline constexpr const char* kCodePageNotConverted =
    "O texto da tabela usa uma p\xE1gina de c\xF3"
    "digo que este programa n\xE3o converte.";
// "Página de código: 866".
std::string codePageLine(int codePage);
// The code pages the driver handles: `whole` converted character by character, `asciiOnly`
// where the text the program reads and writes is ASCII (both lists joined by ", ").
std::string handledCodePagesLine(const std::string& whole, const std::string& asciiOnly);
inline constexpr const char* kConvertCodePage =
    "Para continuar, converta a tabela para uma dessas p\xE1ginas de c\xF3"
    "digo no programa que "
    "mant\xE9m o banco de dados.";

inline constexpr const char* kExclusiveUse =
    "A tabela est\xE1 em uso exclusivo por outro processo do Tavelin.";
inline constexpr const char* kCloseOtherTavelin =
    "Feche o outro Tavelin e pressione o bot\xE3o de novo.";

inline constexpr const char* kOpenToUndo =
    "Abra a tabela uma vez com o Tavelin onde ela possa ser gravada: a altera\xE7\xE3o \xE9 "
    "ent\xE3o desfeita.";
inline constexpr const char* kUndoneOnlyWithoutParadox =
    "Ela s\xF3 pode ser desfeita enquanto nenhum programa Paradox usa a tabela; os arquivos de "
    "bloqueio deles est\xE3o no diret\xF3rio:";
inline constexpr const char* kCloseToUndo =
    "Feche todos os programas que usam estas tabelas e tente de novo: a altera\xE7\xE3o \xE9 "
    "ent\xE3o desfeita.";

// Reasons of a read-only table (after data::reasonLine()).
inline constexpr const char* kWriteProtected =
    "a tabela est\xE1 protegida contra grava\xE7\xE3o no cabe\xE7"
    "alho (a prote\xE7\xE3o de "
    "tabela do Paradox); retire a prote\xE7\xE3o no Paradox";
inline constexpr const char* kNotOpenForWriting =
    "o arquivo n\xE3o pode ser aberto para grava\xE7\xE3o: sem permiss\xE3o de grava\xE7\xE3o para "
    "este usu\xE1rio, atributo somente leitura, ou compartilhamento ou m\xED"
    "dia somente para "
    "leitura";

inline constexpr const char* kNotReadableAsText = "Este campo n\xE3o pode ser lido como texto.";
inline constexpr const char* kNotWritableAsText = "Este campo n\xE3o pode ser gravado como texto.";
std::string typeLine(const std::string& typeName);

// A post refused for a field of the key or of an index (data::kKeyFieldChanged,
// data::kIndexedFieldChanged, phrases the register report reads too): the index, what to do.
std::string indexLine(const std::string& index);
inline constexpr const char* kTakeOutOfKey =
    "Para continuar, tire o campo da chave da tabela no programa que mant\xE9m o banco de dados, "
    "pressione o bot\xE3o de novo e depois restaure a chave.";
inline constexpr const char* kRemoveFromIndex =
    "Para continuar, remova o campo do \xEDndice no programa que mant\xE9m o banco de dados, "
    "pressione o bot\xE3o de novo e depois reconstrua o \xEDndice.";

// A logical field's values as they show in messages.
inline constexpr const char* kTrue = "Verdadeiro";
inline constexpr const char* kFalse = "Falso";

inline constexpr const char* kOnlyParadoxTables =
    "Este banco de dados s\xF3 pode conter tabelas Paradox.";
inline constexpr const char* kDirectoryNotFound = "Diret\xF3rio n\xE3o encontrado.";
inline constexpr const char* kCheckThePath =
    "Confira o caminho do banco de dados no arquivo de configura\xE7\xE3o, ou crie o "
    "diret\xF3rio ou conecte a unidade de rede que o cont\xE9m.";

inline constexpr const char* kValueHoldsNul =
    "O valor tem um caractere NUL, que um campo Paradox n\xE3o pode guardar.";
inline constexpr const char* kValueHoldsUnstorable =
    "O valor tem um caractere que a p\xE1gina de c\xF3"
    "digo da tabela n\xE3o pode guardar.";

inline constexpr const char* kOriginalEngineLocks =
    "O diret\xF3rio da tabela tem arquivos de bloqueio dos programas Paradox: eles podem estar "
    "usando a tabela, e este programa n\xE3o enxerga os bloqueios deles.";
inline constexpr const char* kCloseParadoxPrograms =
    "Feche todos os programas que usam estas tabelas e tente de novo. Se nenhum estiver aberto, "
    "os arquivos sobraram de uma queda e podem ser apagados.";
// "Arquivo de bloqueio: <file> (modificado em <when>)".
std::string lockFileLine(const std::string& file, const std::string& modified);

// A damaged file: the first line, then the file and the fault (its detail), then what to do.
inline constexpr const char* kDamaged =
    "Arquivo Paradox danificado ou ileg\xED"
    "vel.";
std::string faultLine(const std::string& fault);
inline constexpr const char* kRestoreOrRebuild =
    "Restaure o arquivo de uma c\xF3pia de seguran\xE7"
    "a ou reconstrua a tabela no programa que "
    "mant\xE9m o banco de dados.";
// "Arquivos: <files>" (one file's line is the file engine's, files::texts::fileLine()).
std::string filesLine(const std::string& files);

inline constexpr const char* kSeveralFilesByCase =
    "V\xE1rios arquivos diferem s\xF3 em mai\xFAsculas e min\xFAsculas; n\xE3o \xE9 poss\xEDvel "
    "saber qual pertence \xE0 tabela.";
inline constexpr const char* kKeepOneByCase =
    "Deixe no diret\xF3rio s\xF3 um arquivo de cada nome e pressione o bot\xE3o de novo.";
inline constexpr const char* kPrimaryIndexMissing =
    "A tabela tem chave, mas o arquivo do seu \xEDndice prim\xE1rio est\xE1 faltando.";
std::string missingLine(const std::string& file);
inline constexpr const char* kRestoreOrRebuildPrimaryIndex =
    "Restaure o arquivo de uma c\xF3pia de seguran\xE7"
    "a ou reconstrua o \xEDndice prim\xE1rio "
    "da tabela.";
inline constexpr const char* kKeyDisagreesWithIndex =
    "Os campos da chave da tabela n\xE3o correspondem ao seu \xEDndice prim\xE1rio.";

inline constexpr const char* kSeveralJournals =
    "A tabela tem v\xE1rios di\xE1rios cujos nomes diferem s\xF3 em mai\xFAsculas e "
    "min\xFAsculas, ent\xE3o n\xE3o \xE9 poss\xEDvel saber qual pertence a ela.";
inline constexpr const char* kMoveTheJournalsAside =
    "Nenhum foi aplicado e todos ficaram como est\xE3o. Tire-os do diret\xF3rio da tabela "
    "(guarde-os at\xE9 saber que a tabela est\xE1 inteira) e tente de novo.";

// A post to a field the table's opener did not name among those a change may touch.
inline constexpr const char* kFieldNotNamed =
    "O campo n\xE3o est\xE1 entre os que esta altera\xE7\xE3o pode mudar.";
inline constexpr const char* kFieldNotNamedWhatToDo =
    "Nada foi gravado nesta linha. Informe o suporte do programa: quem abriu a tabela n\xE3o "
    "nomeou este campo.";
// A header that contradicts its file: never written under.
inline constexpr const char* kHeaderContradictsFile =
    "A tabela n\xE3o pode ser alterada: o cabe\xE7"
    "alho dela contradiz o arquivo.";
inline constexpr const char* kRebuildOrRestore =
    "Nada foi gravado. Reconstrua a tabela com o programa que mant\xE9m o banco de dados (ou "
    "restaure uma c\xF3pia de seguran\xE7"
    "a) e tente de novo.";
inline constexpr const char* kRestoreToUndo =
    "Deixe o arquivo -journal onde est\xE1, restaure o arquivo da tabela de uma c\xF3pia de "
    "seguran\xE7"
    "a e tente de novo: a altera\xE7\xE3o \xE9 ent\xE3o desfeita.";
// "Campo do cabeçalho: <what disagrees>".
std::string headerFieldLine(const std::string& contradiction);
// A step left under such a header: it is undone only once the header agrees.
std::string undoneOnlyUnderAnAgreeingHeader(const std::string& contradiction);
// What disagrees: blocks in use against the chain; block count and size against the file.
std::string blocksInUseDisagree(unsigned long long inUse, unsigned long long chain);
std::string fileSizeDisagrees(unsigned long long blocks, unsigned long long blockSize,
                              unsigned long long headerSize, unsigned long long fileSize);

// The faults of a damaged file (after faultLine()), for whoever restores or rebuilds it.
namespace damage {
std::string invalidRecordOffset(unsigned block, long long offset);
std::string blockCutShort(unsigned block);
std::string chainBeyondFile(unsigned block, unsigned long long fileBlocks);
std::string chainCircle(unsigned block);
std::string blockBeyondEnd(unsigned block);
std::string fileEndsInBlockHeader(unsigned block);
std::string linksBack(unsigned block, unsigned previous, unsigned expected);
std::string chainEndsElsewhere(unsigned last, unsigned named);
std::string recordCountDisagrees(unsigned long long counted, unsigned long long held);
inline constexpr const char* kHeaderEndsBeforeFields =
    "o cabe\xE7"
    "alho termina antes da sua lista de campos";
std::string unknownTypeCode(std::size_t field, unsigned code);
std::string fieldSizeZero(std::size_t field);
std::string fieldsTakeOtherSize(std::size_t taken, std::size_t recordSize);
std::string shorterThanHeader(unsigned long long fileSize);
std::string unknownFileType(unsigned type);
std::string blockSizeCodeOutOfRange(unsigned code);
std::string unknownVersion(unsigned version);
std::string headerSizeDoesNotFit(unsigned headerSize, unsigned long long fileSize);
std::string recordSizeDoesNotFit(unsigned recordSize, unsigned long long blockSize);
inline constexpr const char* kHeaderCutShort =
    "o cabe\xE7"
    "alho est\xE1 cortado";
std::string impossibleFieldCount(unsigned fields, unsigned keyFields);
std::string indexFieldsDoNotFollow(bool maintained);
std::string indexFieldNotInTable(std::size_t field, const std::string& name, unsigned number);
std::string secondaryIndexFileType(unsigned type);
inline constexpr const char* kSecondaryIndexEncrypted =
    "este \xEDndice secund\xE1rio est\xE1 criptografado";
inline constexpr const char* kNotPrimaryIndex =
    "este n\xE3o \xE9 um arquivo de \xEDndice prim\xE1rio";
std::string notATableFile(unsigned type);
inline constexpr const char* kTypeAndKeyDisagree =
    "o tipo do arquivo e o n\xFAmero de campos da chave n\xE3o combinam";
}  // namespace damage

}  // namespace paradox::texts
