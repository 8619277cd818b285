/*
 * Builds the message lines that carry a value: each function joins its argument, taken as it is,
 * to fixed Portuguese text and returns a new string. The accented letters are written as
 * Windows-1252 byte escapes, so a name put among them has to be in that code page already;
 * Journal.cpp converts its paths with text::fileNameToCp1252 before it calls.
 */
#include "platform/data/files/FileTexts.h"

namespace files::texts {

std::string fileLine(const std::string& file) {
    return "Arquivo: " + file;
}

std::string directoryLine(const std::string& directory) {
    return "Diret\xF3rio: " + directory;
}

std::string journalLine(const std::string& journal) {
    return "Di\xE1rio: " + journal;
}

std::string removeTheEmptyFile(const std::string& why) {
    return "N\xE3o foi poss\xEDvel remover o arquivo vazio (" + why +
           "): remova-o e tente de novo.";
}

std::string hardLinks(unsigned long long links) {
    return "ele tem " + std::to_string(links) +
           " nomes (links r\xEDgidos), ent\xE3o \xE9 tamb\xE9m outro arquivo";
}

std::string fieldNotChangeable(unsigned number, const std::string& name) {
    return "o campo " + std::to_string(number) + " (\"" + name +
           "\") que ele nomeia n\xE3o \xE9 um que a passagem possa alterar na tabela como ela "
           "est\xE1 agora";
}

std::string rangeOutsideTheFields(unsigned long long offset) {
    return "um trecho no byte " + std::to_string(offset) +
           " fica fora dos campos que uma passagem grava";
}

std::string rangesOverlap(unsigned long long offset) {
    // The literal is cut after \xF5 because a hex escape takes in every hex digit that follows it:
    // the "e" of "em" would become part of the escape.
    return "dois trechos se sobrep\xF5"
           "em no byte " +
           std::to_string(offset);
}

// Journal::requireSameRows passes the start of the record here, whereas rangeOutsideTheFields gets
// the offset of the range itself.
std::string recordNoLongerHoldsTheRow(unsigned long long offset) {
    return "o registro no byte " + std::to_string(offset) +
           " n\xE3o \xE9 mais o que a passagem alterou";
}

std::string keptUntilNextWritingOpen(const std::string& journal) {
    return "A altera\xE7\xE3o inacabada fica guardada em " + journal +
           "; ela \xE9 desfeita quando a tabela for aberta de novo para grava\xE7\xE3o.";
}

std::string notUndoneKeptIn(const std::string& journal) {
    return "Uma altera\xE7\xE3o que um processo parado do Tavelin deixou inacabada n\xE3o p\xF4"
           "de "
           "ser desfeita; ela fica guardada em " +
           journal + " e \xE9 desfeita quando a tabela for aberta de novo.";
}

}  // namespace files::texts
