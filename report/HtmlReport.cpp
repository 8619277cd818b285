/*
 * Builds the page as one string from top to bottom: the notice and head, then the summary, the
 * chart, and the sections in two groups split at kFirstRewriteSection. It works from a finished
 * RegisterReport, so totals and rows must be complete before htmlReport() is called. Text from the
 * table and the Portuguese wording pass through escaped(), which expects Windows-1252, so accented
 * literals here are written as single bytes such as \xF3. The chart and the sections share
 * anchorOf(), which makes each bar a link to its table.
 */
#include "report/HtmlReport.h"

#include <algorithm>

#include "platform/text/CodePage.h"
#include "report/ReportSummary.h"

namespace report {
namespace {

// Chart geometry in SVG units. Bars start at x = 330, right after the labels, and the longest is
// 360 wide; chart() adds 90 for the count after the bar, 780 in all.
constexpr int kChartLabelWidth = 330;
constexpr int kChartBarWidth = 360;
constexpr int kChartRowHeight = 26;

// Windows-1252 text as HTML text in UTF-8.
std::string escaped(std::string_view value) {
    // Conversion comes first and escaping second. In UTF-8 the bytes of an accented letter are all
    // 0x80 or above, so testing single bytes for these five ASCII characters cannot split a
    // letter. Text that is already UTF-8 must not be passed in, as it would be converted twice.
    std::string html;
    for (const char c : text::cp1252ToUtf8(value)) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\'':
                html += "&#39;";
                break;
            default:
                html += c;
        }
    }
    return html;
}

// Goes into the page unescaped. For printing, the table-header-group rule lets column titles
// repeat on each sheet and break-inside keeps a row whole; the wrapping rules keep a long unbroken
// value from widening its table.
constexpr const char* kStyle = R"(<style>
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 1.5em; color: #000; }
h1 { font-size: 1.4em; margin: 0 0 .3em 0; }
h2 { font-size: 1.2em; margin: 1.6em 0 .3em 0; border-bottom: 2px solid #555; break-after: avoid; }
h3 { font-size: 1.05em; margin: 1.2em 0 .4em 0; break-after: avoid; }
p.pessoal { border: 2px solid #a00000; padding: .4em .6em; font-weight: bold; }
p.inacabado { border: 2px solid #a00000; background: #fde8e8; padding: .4em .6em; }
div.parada { border: 2px solid #a00000; background: #fde8e8; padding: .2em .8em; }
div.resumo { border: 2px solid #2f6f2f; background: #eaf5ea; padding: .2em .8em; }
pre.mensagem { background: #fff; border: 1px solid #999; padding: .4em .6em;
    white-space: pre-wrap; overflow-wrap: anywhere; }
p.nota { font-size: .9em; font-style: italic; }
table { border-collapse: collapse; font-size: .9em; margin-bottom: .5em; max-width: 100%; }
th, td { border: 1px solid #777; padding: 2px 8px; text-align: left; vertical-align: top;
    overflow-wrap: anywhere; word-break: break-word; max-width: 28em; }
th { background: #e8e8e8; }
thead { display: table-header-group; }
tr { break-inside: avoid; }
svg { display: block; margin: .5em 0 1em 0; }
svg a:hover text { text-decoration: underline; }
@media print { body { margin: 0; } svg { break-inside: avoid; } }
</style>
)";

// The anchor of a section, which its bar in the chart links to.
std::string anchorOf(std::size_t section) {
    // Numbered from 1: section index 0 becomes "secao-1". The links in chart() and the ids in
    // section() must both come from here, or the bars lead nowhere.
    return "secao-" + std::to_string(section + 1);
}

std::string chart(const RegisterReport& report) {
    // Starts at 1, not 0, because the bar width is divided by it: a register with every section
    // empty would otherwise divide by zero.
    std::int64_t largest = 1;
    for (const SectionTable& section : report.sections) {
        largest = std::max(largest, section.total);
    }
    // Two units of margin above the first row and two below the last; the + 2 in each row's y is
    // the upper one.
    const int height = int(kSectionCount) * kChartRowHeight + 4;
    const int width = kChartLabelWidth + kChartBarWidth + 90;
    // Appended piece by piece: GCC 12 takes "..." + std::to_string(...) for an overlapping copy
    // (a false -Wrestrict) in some optimised builds.
    std::string svg;
    const auto append = [&svg](const auto&... pieces) { (svg.append(pieces), ...); };
    const auto number = [](std::int64_t value) { return std::to_string(value); };
    append("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", number(width), "\" height=\"",
           number(height), "\" role=\"img\" aria-label=\"Contagens\">\n");
    for (std::size_t i = 0; i < kSectionCount; ++i) {
        const std::int64_t total = report.sections[i].total;
        const int y = int(i) * kChartRowHeight + 2;
        // Scaled to the largest section, multiplying in 64 bits before dividing. With a largest
        // total of 1000, a total of 500 gives 180 units, while 2 gives 720 / 1000 = 0 and is
        // raised to 1, so small and empty sections still show a sliver.
        const int bar = std::max(int(total * kChartBarWidth / largest), 1);
        const Section section = Section(i);
        // Relies on the order of the Section enum: whatever comes before NotReached is drawn red.
        // Moving or inserting an enumerator changes colours here.
        const char* colour = section < Section::NotReached         ? "#c0392b"
                             : section == Section::NotReached      ? "#888888"
                             : section == Section::AlreadyStandard ? "#3a8f3a"
                                                                   : "#2f6fb3";
        append("<a href=\"#", anchorOf(i), "\">\n");
        append("<text x=\"", number(kChartLabelWidth - 8), "\" y=\"", number(y + 17),
               "\" text-anchor=\"end\" font-size=\"13\">", escaped(sectionTitle(section)),
               "</text>\n");
        append("<rect x=\"", number(kChartLabelWidth), "\" y=\"", number(y + 3), "\" width=\"",
               number(bar), "\" height=\"", number(kChartRowHeight - 8), "\" fill=\"", colour,
               "\"/>\n");
        // The count follows the end of its bar. The longest bar ends at 690, so its count starts
        // at 696 and has 84 units before the edge of the drawing.
        append("<text x=\"", number(kChartLabelWidth + bar + 6), "\" y=\"", number(y + 17),
               "\" font-size=\"13\">", brazilianCount(total), "</text>\n</a>\n");
    }
    return svg + "</svg>\n";
}

std::string table(const SectionTable& section) {
    // Tests the total, not the rows: a section that has entries but kept no rows still gets its
    // table head and the note below it.
    if (section.total == 0) {
        return "<p class=\"nota\">Nenhum.</p>\n";
    }
    std::string html = "<table>\n<thead><tr>";
    for (const std::string& column : section.columns) {
        html += "<th>" + escaped(column) + "</th>";
    }
    html += "</tr></thead>\n<tbody>\n";
    for (const auto& row : section.rows) {
        html += "<tr>";
        for (const std::string& value : row) {
            html += "<td>" + escaped(value) + "</td>";
        }
        html += "</tr>\n";
    }
    html += "</tbody>\n</table>\n";
    // The rows may be a capped sample while the total counts everything. With 100 rows kept of
    // 250, the note gives both numbers; with equal numbers there is no note.
    if (std::int64_t(section.rows.size()) < section.total) {
        html += "<p class=\"nota\">" +
                escaped("Mostrando os primeiros " +
                        brazilianCount(std::int64_t(section.rows.size())) + " de " +
                        brazilianCount(section.total) + "; o arquivo CSV tem todos os clientes.") +
                "</p>\n";
    }
    return html;
}

// The summary: what the pass would do, or where it would stop and what to do.
std::string summary(const RegisterReport& report) {
    const PassSummary pass = passSummary(report);
    // The presence of a stop picks the box's colour, red or green; the text inside comes from
    // passSummary().
    std::string html = report.stop ? "<div class=\"parada\">\n" : "<div class=\"resumo\">\n";
    html += "<p><strong>" + escaped(pass.outcome) + "</strong></p>\n";
    // The message sits in a pre element so that its own line breaks survive.
    if (!pass.message.empty()) {
        html += "<pre class=\"mensagem\">" + escaped(pass.message) + "</pre>\n";
    }
    for (const std::string& wayOut : pass.wayOut) {
        html += "<p>" + escaped("O que fazer: " + wayOut) + "</p>\n";
    }
    return html + "</div>\n";
}

// The heading gives the full total, even where the table beneath is cut short.
std::string section(const RegisterReport& report, std::size_t i) {
    return "<h3 id=\"" + anchorOf(i) + "\">" + escaped(sectionTitle(Section(i))) + " (" +
           brazilianCount(report.sections[i].total) + ")</h3>\n" + table(report.sections[i]);
}

}  // namespace

std::string htmlReport(const RegisterReport& report, const std::string& generatedAt) {
    // The notice goes ahead of the doctype so that it is the first line. Escaping also turns ">"
    // into "&gt;", so the notice's text cannot close the comment early.
    std::string html = "<!-- " + escaped(kPersonalDataNotice) + " -->\n";
    html += "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n";
    html += "<title>" + escaped("Tavelin: relat\xF3rio do cadastro de clientes") + "</title>\n";
    html += kStyle;
    html += "</head>\n<body>\n";
    html += "<p class=\"pessoal\">" + escaped(kPersonalDataNotice) + "</p>\n";
    if (report.unfinishedChange) {
        html += "<p class=\"inacabado\">" + escaped(kUnfinishedStepNotice) + "</p>\n";
    }
    html += "<h1>" + escaped("Relat\xF3rio do cadastro de clientes") + "</h1>\n";
    html +=
        "<p>" +
        escaped("Gerado em " + generatedAt + ". Clientes lidos: " + brazilianCount(report.clients) +
                ". Nada foi gravado na tabela: o relat\xF3rio diz o que uma "
                "execu\xE7\xE3o do processo faria e o que ficaria por corrigir.") +
        "</p>\n";
    html += summary(report);
    html += chart(report);
    html += "<h2>" + escaped("O que precisa de uma pessoa") + "</h2>\n";
    // The literal is broken after \xF5 on purpose: a hex escape takes in every hex digit that
    // follows, so the "e" of "es" would become part of it.
    html += "<p class=\"nota\">" +
            escaped(
                "O processo n\xE3o corrige nada disto: cada cliente destas se\xE7\xF5"
                "es "
                "precisa ser conferido e corrigido no sistema.") +
            "</p>\n";
    // The two loops meet at this index, so each section is printed exactly once and each bar of
    // the chart has its target. Sections needing a person must stay below kFirstRewriteSection in
    // the enum.
    const std::size_t firstRewrite = std::size_t(kFirstRewriteSection);
    for (std::size_t i = 0; i < firstRewrite; ++i) {
        html += section(report, i);
    }
    html += "<h2>" + escaped("O que o processo gravaria") + "</h2>\n";
    for (std::size_t i = firstRewrite; i < kSectionCount; ++i) {
        html += section(report, i);
    }
    return html + "</body>\n</html>\n";
}

}  // namespace report
