#pragma once
// The register report as one self-contained HTML page (UTF-8): no script and nothing fetched
// from anywhere, the counts drawn as an inline SVG bar chart, then one table per section, styled
// to print well. Its first line says the page holds personal data.

#include <string>

#include "report/RegisterReport.h"

namespace report {

// The page. `generatedAt` is shown as given ("16/12/2026 01:17:12").
std::string htmlReport(const RegisterReport& report, const std::string& generatedAt);

}  // namespace report
