#pragma once
// The original Paradox engine's programs lock tables through files of their own (PARADOX.LCK,
// PDOXUSRS.LCK, <table>.LCK) whose layout is not public, so their locks are invisible to ours.
// While such files are in a table's directory, this driver does not write the table.

#include <string>
#include <vector>

#include "platform/data/paradox/TableFamily.h"

namespace paradox {

// The lines of the refusal while lock files of `family` are in its directory: what they are,
// the table, each lock file with its modification time, what to do; empty when there is none.
// Never creates, writes or removes them.
std::vector<std::string> originalEngineInLines(const TableFamily& family);

// Raises originalEngineInLines(family) as an EngineError, when there is any.
void refuseWhileOriginalEngineIn(const TableFamily& family);

// One line per lock file of `family`: "Lock file: <path> (modified <time>)".
std::vector<std::string> describeOriginalEngineLocks(const TableFamily& family);

}  // namespace paradox
