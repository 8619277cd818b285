#pragma once
// The commit group of the server drivers: how many posted rows one transaction gathers before it
// commits. Each driver takes it as its parameter "COMMIT GROUP", which the engine configuration
// may set per driver or per alias. What a group does is the "Commit groups" paragraph of
// Driver.h (with the default of 1 every post commits); CommitGroupProtocol.h carries it out. A
// durable commit costs a disk flush on the server, so a large register goes many times faster
// with a group; other users meet up to N rows held for as long as a group lasts.

#include <chrono>

#include "platform/data/Driver.h"
#include "platform/data/Errors.h"

namespace data {

inline constexpr const char* kCommitGroupParam = "COMMIT GROUP";
inline constexpr int kDefaultCommitGroup = 1;
inline constexpr int kMaxCommitGroup = 10000;
// A group commits once it is this old, however few rows it holds, so that no row stays held for
// longer while the caller is slow.
inline constexpr std::chrono::milliseconds kCommitGroupAge{250};

// The parameter "COMMIT GROUP": rows from 1 to kMaxCommitGroup, kDefaultCommitGroup when absent.
int commitGroupParam(const ParamList& params);

// The rows a driver's open group holds and when it began.
class CommitGroup {
  public:
    // `age`: how old the group may grow before it is due (kCommitGroupAge but in tests).
    explicit CommitGroup(int rows = kDefaultCommitGroup,
                         std::chrono::milliseconds age = kCommitGroupAge)
        : m_rows(rows), m_age(age) {}

    // True when posts gather in groups of more than one row.
    bool isGrouped() const { return m_rows > 1; }
    // The greatest number of rows a group holds.
    int rows() const { return m_rows; }

    // A transaction for the group has begun.
    void begin();
    void rowPosted() { ++m_posted; }
    // The rows posted since the group began.
    int posted() const { return m_posted; }
    // True when the group holds its rows or has grown old.
    bool isDue() const;
    // The group's transaction has ended (committed or rolled back).
    void end() { m_posted = 0; }

  private:
    int m_rows;
    std::chrono::milliseconds m_age;
    int m_posted = 0;
    std::chrono::steady_clock::time_point m_began;
};

// `error` of a group that was rolled back with `rows` posted rows in it: a last line says so,
// and that the next press writes them again. `error` itself when the group held none.
EngineError groupPutBack(const EngineError& error, int rows);

}  // namespace data
