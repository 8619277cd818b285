#include "platform/data/CommitGroup.h"

namespace data {

int commitGroupParam(const ParamList& params) {
    return wholeNumberParam(params, kCommitGroupParam, kDefaultCommitGroup, 1, kMaxCommitGroup,
                            "numbers of rows");
}

EngineError groupPutBack(const EngineError& error, int rows) {
    if (rows <= 0) {
        return error;
    }
    return EngineError(std::string(error.what()) + "\n" +
                       (rows == 1
                            ? std::string("1 row posted in the commit group was")
                            : std::to_string(rows) + " rows posted in the commit group were") +
                       " put back as they were: press again to redo them.");
}

void CommitGroup::begin() {
    m_posted = 0;
    m_began = std::chrono::steady_clock::now();
}

bool CommitGroup::isDue() const {
    return m_posted >= m_rows || std::chrono::steady_clock::now() - m_began >= m_age;
}

}  // namespace data
