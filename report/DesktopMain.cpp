// TavelinRelatorio.exe: the register report as the operator starts it on Windows, by a double
// click beside Tavelin.exe. It has no console: it writes the two files and opens the HTML in the
// default browser, and shows an error in the window program's error box (its caption and text),
// ending with status 1.
//
//   TavelinRelatorio.exe [--saida PASTA] [--nao-abrir]
//
// --saida PASTA writes the files in PASTA instead of the working directory; --nao-abrir leaves
// the HTML unopened (a run from a scheduled task, and the tests, which must start no browser).

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/CommandLine.h"
#include "platform/os/CoreDumps.h"
#include "platform/os/OpenDocument.h"
#include "platform/ui/DialogPresenter.h"
#include "platform/ui/ErrorText.h"
#include "report/ReportArguments.h"
#include "report/ReportRun.h"
#include "report/ReportTexts.h"

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

void showError(const std::string& message) {
    ui::dialogPresenter().showError(report::kErrorCaption, ui::errorReportText(message));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // The decoded database password stays in memory for the whole run: no dump may hold it.
        os::disableCoreDumps();
        const std::vector<std::string> arguments = os::commandLineArguments(argc, argv);
        const std::optional<report::ReportArguments> parsed =
            report::parseReportArguments(arguments, report::PageOpening::UnlessAsked);
        if (!parsed) {
            showError("Uso: TavelinRelatorio.exe [--saida PASTA] [--nao-abrir]");
            return kExitUsage;
        }
        const report::ReportFiles files = report::writeReport(parsed->outputDirectory);
        if (parsed->openPage) {
            os::openDocument(files.htmlPath);
        }
    } catch (const std::exception& error) {
        showError(error.what());
        return kExitError;
    }
    return 0;
}
