#pragma once
// What the top of the report says first, in the HTML and in the printed summary alike: what the
// pass would do, or where it would stop, with the message it would show, how many rows it would
// have written before, how many more rows would stop it, and what to do.

#include <string>
#include <vector>

#include "report/RegisterReport.h"

namespace report {

struct PassSummary {
    std::string outcome;              // one sentence: the pass runs through, or where it stops
    std::string message;              // the message the pass would show; empty when none
    std::vector<std::string> wayOut;  // what to do, one sentence per kind of reason
};

PassSummary passSummary(const RegisterReport& report);

}  // namespace report
