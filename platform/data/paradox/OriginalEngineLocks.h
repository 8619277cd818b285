#pragma once
// The original Paradox engine's programs lock tables through files of their own (PARADOX.LCK,
// PDOXUSRS.LCK, <table>.LCK) whose layout is not public, so their locks are invisible to ours.
// While such files are in a table's directory, this driver does not write the table.

#include <string>
#include <vector>

#include "platform/data/paradox/TableFamily.h"

namespace paradox {

// Raises an EngineError naming each lock file of `family` with its modification time and
// telling the operator what to do, when there is any. Never creates, writes or removes them.
void refuseWhileOriginalEngineIn(const TableFamily& family);

// One line per lock file of `family`: "Lock file: <path> (modified <time>)".
std::vector<std::string> describeOriginalEngineLocks(const TableFamily& family);

}  // namespace paradox
