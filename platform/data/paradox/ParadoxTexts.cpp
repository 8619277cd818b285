/*
 * Builds the Paradox driver's operator messages that carry a value, by joining fixed Portuguese
 * text with numbers and strings from the caller. The functions keep no state and check nothing, so
 * call order is free and a wrong argument shows up as given. Those ahead of the damage namespace
 * mostly return a labelled line, while the damage ones return lower-case phrases meant to follow a
 * label such as faultLine()'s. Accented letters are written as Windows-1252 byte escapes, and
 * strings passed in are joined without conversion, so they must already be in that encoding.
 */
#include "platform/data/paradox/ParadoxTexts.h"

namespace paradox::texts {

// The literal is split after \xF3 because a hex escape takes in all hex digits that follow:
// unsplit, the d of "digo" would become part of the escape. The same holds wherever a literal
// below breaks before an a or a d.
std::string codePageLine(int codePage) {
    return "P\xE1gina de c\xF3"
           "digo: " +
           std::to_string(codePage);
}

// Both lists stand in the middle of the sentence, so an empty one would leave a gap in it.
std::string handledCodePagesLine(const std::string& whole, const std::string& asciiOnly) {
    return "P\xE1ginas de c\xF3"
           "digo tratadas: " +
           whole + " por inteiro; " + asciiOnly +
           " quando o texto que o programa l\xEA e grava \xE9 ASCII.";
}

std::string fieldNumberLine(std::size_t column) {
    return "N\xFAmero do campo: " + std::to_string(column);
}

std::string typeLine(const std::string& typeName) {
    return "Tipo: " + typeName;
}

std::string indexLine(const std::string& index) {
    return "\xCDndice: " + index;
}

// The time is taken as finished text; the caller chooses its format.
std::string lockFileLine(const std::string& file, const std::string& modified) {
    return "Arquivo de bloqueio: " + file + " (modificado em " + modified + ")";
}

std::string faultLine(const std::string& fault) {
    return "Defeito: " + fault;
}

std::string filesLine(const std::string& files) {
    return "Arquivos: " + files;
}

std::string missingLine(const std::string& file) {
    return "Faltando: " + file;
}

std::string headerFieldLine(const std::string& contradiction) {
    return "Campo do cabe\xE7"
           "alho: " +
           contradiction;
}

// The sentence opens with a pronoun for the unfinished change, so it has to come after a line that
// names that change.
std::string undoneOnlyUnderAnAgreeingHeader(const std::string& contradiction) {
    return "Ela s\xF3 pode ser desfeita numa tabela cujo cabe\xE7"
           "alho confere com o arquivo; o campo que n\xE3o confere: " +
           contradiction;
}

// Has no capital or full stop, so that it can follow the colon of headerFieldLine(). With 12 and
// 10 it says that the header gives 12 blocks in use and the chain has 10.
std::string blocksInUseDisagree(unsigned long long inUse, unsigned long long chain) {
    return "blocos em uso (0x0A) diz " + std::to_string(inUse) + ", a cadeia de blocos tem " +
           std::to_string(chain);
}

// Gives the four numbers and leaves the sum to the reader: 10 blocks of 4096 bytes after a header
// of 2048 need 43008 bytes, so a file of 38912 is one block short.
std::string fileSizeDisagrees(unsigned long long blocks, unsigned long long blockSize,
                              unsigned long long headerSize, unsigned long long fileSize) {
    return "blocos no arquivo (0x0C) diz " + std::to_string(blocks) + " blocos de " +
           std::to_string(blockSize) +
           " bytes (tamanho do bloco, 0x05) depois de um cabe\xE7"
           "alho de " +
           std::to_string(headerSize) + " bytes; o arquivo tem " + std::to_string(fileSize) +
           " bytes";
}

namespace damage {

namespace {
// The article is part of the phrase, which lets it start a sentence or follow "para". Texts that
// need a contraction, such as "do bloco", spell the words out instead.
std::string blockName(unsigned block) {
    return "o bloco " + std::to_string(block);
}
}  // namespace

// The offset is signed so that a negative one prints as it is, -29 for instance, and not as a huge
// positive number.
std::string invalidRecordOffset(unsigned block, long long offset) {
    return blockName(block) + " tem um deslocamento de registro inv\xE1lido, " +
           std::to_string(offset);
}

std::string blockCutShort(unsigned block) {
    return blockName(block) + " est\xE1 cortado: o arquivo termina dentro dos seus registros";
}

std::string chainBeyondFile(unsigned block, unsigned long long fileBlocks) {
    return "a cadeia de blocos aponta para " + blockName(block) + ", al\xE9m dos " +
           std::to_string(fileBlocks) + " blocos do arquivo";
}

std::string chainCircle(unsigned block) {
    return "a cadeia de blocos anda em c\xEDrculo em " + blockName(block);
}

std::string blockBeyondEnd(unsigned block) {
    return blockName(block) + " fica al\xE9m do fim do arquivo";
}

std::string fileEndsInBlockHeader(unsigned block) {
    return "o arquivo termina dentro do cabe\xE7"
           "alho do bloco " +
           std::to_string(block) + " (foi cortado enquanto era lido?)";
}

// The first number is the block at fault, the second the one its back link names, the third the
// one it should name.
std::string linksBack(unsigned block, unsigned previous, unsigned expected) {
    return blockName(block) + " aponta de volta para o bloco " + std::to_string(previous) +
           " em vez do bloco " + std::to_string(expected);
}

std::string chainEndsElsewhere(unsigned last, unsigned named) {
    return "a cadeia de blocos termina no bloco " + std::to_string(last) +
           ", mas o cabe\xE7"
           "alho indica o bloco " +
           std::to_string(named) + " como o \xFAltimo";
}

std::string recordCountDisagrees(unsigned long long counted, unsigned long long held) {
    return "o cabe\xE7"
           "alho conta " +
           std::to_string(counted) + " registros, mas os blocos t\xEAm " + std::to_string(held);
}

// The code prints in decimal, so a byte seen as 0x1A in a hex dump reads 26 here.
std::string unknownTypeCode(std::size_t field, unsigned code) {
    return "o campo " + std::to_string(field) +
           " tem o c\xF3"
           "digo de tipo desconhecido " +
           std::to_string(code);
}

std::string fieldSizeZero(std::size_t field) {
    return "o campo " + std::to_string(field) + " tem tamanho 0";
}

std::string fieldsTakeOtherSize(std::size_t taken, std::size_t recordSize) {
    return "os campos ocupam " + std::to_string(taken) + " bytes, mas o tamanho do registro \xE9 " +
           std::to_string(recordSize);
}

std::string shorterThanHeader(unsigned long long fileSize) {
    return "o arquivo tem " + std::to_string(fileSize) +
           " bytes, menos que um cabe\xE7"
           "alho Paradox";
}

std::string unknownFileType(unsigned type) {
    return "tipo de arquivo desconhecido " + std::to_string(type);
}

// Shows the code as stored in the header, not a size in bytes.
std::string blockSizeCodeOutOfRange(unsigned code) {
    return "o c\xF3"
           "digo de tamanho de bloco " +
           std::to_string(code) + " est\xE1 fora do intervalo";
}

std::string unknownVersion(unsigned version) {
    return "byte de vers\xE3o desconhecido " + std::to_string(version);
}

std::string headerSizeDoesNotFit(unsigned headerSize, unsigned long long fileSize) {
    return "o tamanho de cabe\xE7"
           "alho " +
           std::to_string(headerSize) + " n\xE3o cabe no tamanho do arquivo " +
           std::to_string(fileSize);
}

std::string recordSizeDoesNotFit(unsigned recordSize, unsigned long long blockSize) {
    return "o tamanho de registro " + std::to_string(recordSize) + " n\xE3o cabe num bloco de " +
           std::to_string(blockSize) + " bytes";
}

std::string impossibleFieldCount(unsigned fields, unsigned keyFields) {
    return std::to_string(fields) + " campos com " + std::to_string(keyFields) +
           " campos de chave \xE9 imposs\xEDvel";
}

// The leading std::string makes + join text, as two plain literals cannot be added. The
// parentheses keep the choice to the ending alone, since + binds tighter than ?:.
std::string indexFieldsDoNotFollow(bool maintained) {
    return std::string("os seus campos n\xE3o t\xEAm os campos indexados seguidos ") +
           (maintained ? "da chave da tabela" : "da posi\xE7\xE3o do registro");
}

// The first number is the field's place in the index, the last the table field number it claims to
// be.
std::string indexFieldNotInTable(std::size_t field, const std::string& name, unsigned number) {
    return "o seu campo " + std::to_string(field) + " (\"" + name + "\") aparece como o campo " +
           std::to_string(number) + " da tabela, que n\xE3o \xE9 um campo com esse nome";
}

std::string secondaryIndexFileType(unsigned type) {
    return "este arquivo de \xEDndice secund\xE1rio tem o tipo de arquivo " + std::to_string(type);
}

std::string notATableFile(unsigned type) {
    return "este n\xE3o \xE9 um arquivo de tabela (tipo de arquivo " + std::to_string(type) + ")";
}

}  // namespace damage

}  // namespace paradox::texts
