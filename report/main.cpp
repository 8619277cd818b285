// tavelin-relatorio: the register report. Reads the client register as the window program would
// reach it and writes what a pass would change and what stays wrong, without writing anything
// to the register.
//
//   tavelin-relatorio [--saida DIR] [--abrir]
//
// --saida DIR writes the files in DIR instead of the working directory; --abrir opens the HTML
// in the desktop's browser. Prints the counts and the files' paths; an error is printed with the
// window program's text and ends the program with status 1. The Windows edition's program,
// without a console, is DesktopMain.cpp.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/CommandLine.h"
#include "platform/os/CoreDumps.h"
#include "platform/os/OpenDocument.h"
#include "platform/text/CodePage.h"
#include "platform/ui/ErrorText.h"
#include "report/ReportArguments.h"
#include "report/ReportRun.h"
#include "report/ReportSummary.h"

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

// One line: program text (Windows-1252) and, after it, a file's path as the system names it.
void print(std::FILE* stream, std::string_view cp1252, std::string_view path = {}) {
    const std::string text = text::cp1252ToUtf8(cp1252) + std::string(path) + "\n";
    std::fwrite(text.data(), 1, text.size(), stream);
}

void printSummary(const report::ReportFiles& files) {
    print(stdout, report::kPersonalDataNotice);
    if (files.report.unfinishedChange) {
        print(stdout, report::kUnfinishedStepNotice);
    }
    print(stdout, "Clientes lidos: " + report::brazilianCount(files.report.clients));
    const report::PassSummary pass = report::passSummary(files.report);
    print(stdout, pass.outcome);
    if (!pass.message.empty()) {
        print(stdout, pass.message);
    }
    for (const std::string& wayOut : pass.wayOut) {
        print(stdout, "O que fazer: " + wayOut);
    }
    for (std::size_t i = 0; i < report::kSectionCount; ++i) {
        print(stdout, std::string("  ") + report::sectionTitle(report::Section(i)) + ": " +
                          report::brazilianCount(files.report.sections[i].total));
    }
    print(stdout, "Relat\xF3rio: ", files.htmlPath);
    print(stdout, "Planilha: ", files.csvPath);
}

}  // namespace

int main(int argc, char** argv) {
    // The decoded database password stays in memory for the whole run: no core file may hold it.
    os::disableCoreDumps();
    const std::vector<std::string> arguments = os::commandLineArguments(argc, argv);
    const std::optional<report::ReportArguments> parsed =
        report::parseReportArguments(arguments, report::PageOpening::WhenAsked);
    if (!parsed) {
        print(stderr, "Uso: tavelin-relatorio [--saida PASTA] [--abrir]");
        return kExitUsage;
    }
    try {
        const report::ReportFiles files = report::writeReport(parsed->outputDirectory);
        printSummary(files);
        if (parsed->openPage) {
            os::openDocument(files.htmlPath);
        }
    } catch (const std::exception& error) {
        print(stderr, ui::errorReportText(error.what()));
        return kExitError;
    }
    return 0;
}
