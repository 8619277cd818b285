#include "platform/data/paradox/ParadoxTexts.h"

namespace paradox::texts {

std::string codePageLine(int codePage) {
    return "P\xE1gina de c\xF3"
           "digo: " +
           std::to_string(codePage);
}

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

std::string directoryLine(const std::string& directory) {
    return "Diret\xF3rio: " + directory;
}

std::string lockFileLine(const std::string& file, const std::string& modified) {
    return "Arquivo de bloqueio: " + file + " (modificado em " + modified + ")";
}

std::string faultLine(const std::string& fault) {
    return "Defeito: " + fault;
}

std::string fileLine(const std::string& file) {
    return "Arquivo: " + file;
}

std::string filesLine(const std::string& files) {
    return "Arquivos: " + files;
}

std::string missingLine(const std::string& file) {
    return "Faltando: " + file;
}

}  // namespace paradox::texts
