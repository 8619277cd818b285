#pragma once
// What must hold of a register copy after its pass was killed, and after a pass then ran to its
// end. Every check reads the files with the developer tools (tools/), which share no code with
// the driver that wrote them.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "reliability/RegisterCopy.h"

namespace reliability {

struct KillCheck {
    std::vector<std::string> faults;
    std::size_t rowsNew = 0;  // rows the pass changes that hold their new values
};

class CrashChecker {
  public:
    // Reads the pristine files of `reg`, which must outlive the checker.
    explicit CrashChecker(const PreparedRegister& reg);

    // After a kill:
    // - the table is structurally valid (tools::checkTable: header, block chain, record
    //   count, key order, primary index against the blocks);
    // - no byte changed but those of the CGC and Tipo fields of live records, and the other
    //   files of the family are untouched (so the header and the block headers are as before);
    // - every row, in chain order, holds all its old values or all its new ones;
    // - the keys are those of before, each as many times (no row lost or duplicated);
    // - the rows holding new values are the first of the rows the pass changes (it writes in
    //   chain order).
    KillCheck afterKill(const std::filesystem::path& dir) const;

    // After a complete pass: valid, no byte changed outside those fields, and the rows are
    // exactly the expected ones.
    std::vector<std::string> afterPass(const std::filesystem::path& dir) const;

  private:
    void checkStructure(const std::filesystem::path& dir, std::vector<std::string>& faults) const;
    void checkBytes(const std::filesystem::path& dir, std::vector<std::string>& faults) const;
    // The rows of the copy without the field names; empty with a fault when unreadable.
    bool readRows(const std::filesystem::path& dir, std::vector<Row>& rows,
                  std::vector<std::string>& faults) const;

    const PreparedRegister& m_reg;
    std::map<std::string, std::string> m_pristine;  // file name -> bytes
    std::vector<bool> m_writable;  // per byte of the .DB: inside CGC or Tipo of a live record
};

// A row as "a | b | c" for messages.
std::string showRow(const Row& row);

}  // namespace reliability
