/*
 * Turns a finished RegisterReport into the sentences the operator sees first. It reads no rows
 * itself: the outcome is built from the stop, the counts and the section totals already gathered.
 */
#include "report/ReportSummary.h"

#include <algorithm>

namespace report {
namespace {

std::string clients(std::int64_t count) {
    return brazilianCount(count) + (count == 1 ? " cliente" : " clientes");
}

}  // namespace

PassSummary passSummary(const RegisterReport& report) {
    PassSummary summary;
    if (!report.stop) {
        summary.outcome = "O processo gravaria " + clients(report.rowsWritten) +
                          ", deixaria os outros como est\xE3o e terminaria com "
                          "\"Processo realizado com sucesso\".";
        // With no stop, message and wayOut stay empty, and the printed summary then leaves their
        // lines out.
        return summary;
    }
    const PassStop& stop = *report.stop;
    // The section's total includes the row the pass stops at, so a total of 4 means 3 others.
    const std::int64_t others = report.sections[std::size_t(Section::StopsThePass)].total - 1;
    summary.outcome = "O processo pararia no cliente " + stop.key + " (linha " +
                      brazilianCount(stop.rowNumber) + " da tabela), depois de gravar " +
                      clients(stop.rowsWrittenBefore) + ", com a mensagem abaixo.";
    // This case goes first because, when every edit is refused, a number of other stopping rows
    // would add nothing.
    if (stop.wholeTable) {
        summary.outcome +=
            " A tabela recusa qualquer altera\xE7\xE3o: nenhum cliente seria "
            "gravado enquanto isso n\xE3o for resolvido.";
    } else if (others > 0) {
        summary.outcome += " Mais " + clients(others) +
                           (others == 1 ? " o pararia" : " o parariam") + ": veja \"" +
                           sectionTitle(Section::StopsThePass) + "\".";
    }
    summary.message = stop.message;
    // What to do for each kind of reason any stopping row has, in the order first met.
    for (const std::string& reason : report.stopReasons) {
        // Different reasons can lead to the same advice, as those wayOutOf() does not recognise
        // do, so the sentence is compared and not the reason.
        const std::string wayOut = wayOutOf(reason);
        if (std::find(summary.wayOut.begin(), summary.wayOut.end(), wayOut) ==
            summary.wayOut.end()) {
            summary.wayOut.push_back(wayOut);
        }
    }
    return summary;
}

}  // namespace report
