#pragma once
// The report programs' command line: where the files go (--saida PASTA, the working directory
// otherwise) and whether the page is opened. On Linux the page opens when asked (--abrir); on
// Windows, started by a double click, it opens unless asked not to (--nao-abrir).

#include <optional>
#include <string>
#include <vector>

namespace report {

enum class PageOpening { WhenAsked, UnlessAsked };

struct ReportArguments {
    std::string outputDirectory = ".";
    bool openPage = false;
};

// The arguments after the program's name; nothing when one of them is not understood (the
// caller shows its usage line).
std::optional<ReportArguments> parseReportArguments(const std::vector<std::string>& arguments,
                                                    PageOpening opening);

}  // namespace report
