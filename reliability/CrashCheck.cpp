/*
 * Judges a table directory after a pass over it was killed or completed, by comparing it with a
 * pristine copy and with the rows expected before and after. The constructor loads the pristine
 * bytes and marks which bytes of the table the pass may change. Both checks then examine
 * structure, bytes and rows in turn, adding to one fault list; an unreadable table ends them
 * early. An empty list means that no fault was found.
 */
#include "reliability/CrashCheck.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/Checker.h"
#include "tools/Header.h"
#include "tools/TableFile.h"

namespace reliability {
namespace fs = std::filesystem;

namespace {

// Faults of one kind beyond this many are counted, not listed.
constexpr int kListedFaults = 5;

// A file that cannot be opened reads as empty, so a missing one later shows as a change of size to
// 0.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hex(std::size_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%zx", value);
    return text;
}

}  // namespace

std::string showRow(const Row& row) {
    std::string text;
    for (const std::string& cell : row) {
        text += (text.empty() ? "" : " | ") + cell;
    }
    return text;
}

CrashChecker::CrashChecker(const PreparedRegister& reg) : m_reg(reg) {
    for (const auto& entry : fs::directory_iterator(reg.pristineDir)) {
        m_pristine[entry.path().filename().string()] = readBytes(entry.path());
    }
    const tools::TableFile table(reg.dbFile(reg.pristineDir));
    const tools::Header& header = table.header();
    std::vector<std::pair<std::size_t, std::size_t>> fields;  // offset in the record, size
    // A field's offset is the running sum of the sizes before it, so every field is added, not
    // just the two that are kept.
    std::size_t offset = 0;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const auto size = static_cast<std::size_t>(header.fields[i].recordBytes());
        if (i == reg.cgcColumn || i == reg.tipoColumn) {
            fields.emplace_back(offset, size);
        }
        offset += size;
    }
    m_writable.assign(table.bytes().size(), false);
    for (const tools::ChainBlock& block : table.chain()) {
        for (int r = 0; r < block.records; ++r) {
            const auto record = block.record(r, header.recordSize);
            // The record is a view into the table's bytes, so the pointer difference is its place
            // among them. With a record at 0x200, a field at offset 10 of size 14 marks 0x20a to
            // 0x217.
            const auto at = static_cast<std::size_t>(record.data() - table.bytes().data());
            for (const auto& [fieldOffset, size] : fields) {
                std::fill_n(m_writable.begin() + static_cast<std::ptrdiff_t>(at + fieldOffset),
                            size, true);
            }
        }
    }
}

void CrashChecker::checkStructure(const fs::path& dir, std::vector<std::string>& faults) const {
    const tools::CheckReport report = tools::checkTable(m_reg.dbFile(dir));
    for (const std::string& fault : report.faults) {
        faults.push_back("structure: " + fault);
    }
}

void CrashChecker::checkBytes(const fs::path& dir, std::vector<std::string>& faults) const {
    const std::string dbName = m_reg.dbFile(dir).filename().string();
    for (const auto& [name, pristine] : m_pristine) {
        const std::string now = readBytes(dir / name);
        // Sizes are compared first because the byte loop below uses one index for both strings and
        // m_writable.
        if (now.size() != pristine.size()) {
            faults.push_back(name + ": size " + std::to_string(now.size()) + " bytes, was " +
                             std::to_string(pristine.size()));
            continue;
        }
        if (name != dbName) {
            if (now != pristine) {
                faults.push_back(name + ": changed, though the pass never writes it");
            }
            continue;
        }
        int outside = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            // The count is raised last in the condition, so it covers only forbidden changes and
            // goes on past the listing limit: 8 of them give five lines and a total.
            if (now[i] != pristine[i] && !m_writable[i] && ++outside <= kListedFaults) {
                faults.push_back(name + ": byte at " + hex(i) +
                                 " changed outside the CGC and Tipo fields of the live records");
            }
        }
        if (outside > kListedFaults) {
            faults.push_back(name + ": " + std::to_string(outside) +
                             " bytes in all changed outside those fields");
        }
    }
}

// Returns false only when reading the table throws. Differing names or row counts are reported but
// still return true, so callers must limit their indexes to the rows present.
bool CrashChecker::readRows(const fs::path& dir, std::vector<Row>& rows,
                            std::vector<std::string>& faults) const {
    try {
        rows = dumpRows(m_reg.dbFile(dir));
    } catch (const std::exception& error) {
        faults.push_back(std::string("unreadable: ") + error.what());
        return false;
    }
    if (rows.front() != m_reg.fieldNames) {
        faults.push_back("field names changed: " + showRow(rows.front()));
    }
    // The first row holds the field names; without it, row i lines up with before[i] and after[i].
    rows.erase(rows.begin());
    if (rows.size() != m_reg.before.size()) {
        faults.push_back(std::to_string(rows.size()) + " rows, there were " +
                         std::to_string(m_reg.before.size()));
    }
    return true;
}

KillCheck CrashChecker::afterKill(const fs::path& dir) const {
    KillCheck check;
    checkStructure(dir, check.faults);
    checkBytes(dir, check.faults);
    std::vector<Row> rows;
    if (!readRows(dir, rows, check.faults)) {
        return check;
    }

    std::vector<std::string> keys;
    std::vector<std::string> keysBefore;
    for (const Row& row : rows) {
        keys.push_back(row.at(m_reg.keyColumn));
    }
    for (const Row& row : m_reg.before) {
        keysBefore.push_back(row.at(m_reg.keyColumn));
    }
    // Sorting makes the comparison ignore order but still notice duplicates: keys A, B, B differ
    // from A, A, B.
    std::sort(keys.begin(), keys.end());
    std::sort(keysBefore.begin(), keysBefore.end());
    if (keys != keysBefore) {
        check.faults.push_back("rows lost or duplicated: the keys differ from those before");
    }

    int torn = 0;
    const std::size_t common = std::min(rows.size(), m_reg.before.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Rows are compared whole: where two columns change, a row with one new value and one old
        // value matches neither side and counts as torn.
        if (rows[i] != m_reg.before[i] && rows[i] != m_reg.after[i] && ++torn <= kListedFaults) {
            check.faults.push_back(
                "row " + std::to_string(i + 1) +
                " holds neither its old nor its new values: " + showRow(rows[i]) +
                "; old: " + showRow(m_reg.before[i]) + "; new: " + showRow(m_reg.after[i]));
        }
    }
    if (torn > kListedFaults) {
        check.faults.push_back(std::to_string(torn) + " rows in all hold neither");
    }

    // The pass is expected to write in the order of changedRows, so new rows must come before old
    // ones. Rows found new, old, new give rowsNew 2 and a fault on the third. A torn row counts as
    // not yet written.
    bool oldSeen = false;
    for (const std::size_t i : m_reg.changedRows) {
        if (i >= common) {
            break;
        }
        if (rows[i] == m_reg.after[i]) {
            ++check.rowsNew;
            if (oldSeen) {
                check.faults.push_back("row " + std::to_string(i + 1) +
                                       " holds new values after a row the pass has not written");
            }
        } else {
            oldSeen = true;
        }
    }
    return check;
}

// Stricter than afterKill: old values are no longer accepted where the pass changes them, so each
// row present must equal its row in after.
std::vector<std::string> CrashChecker::afterPass(const fs::path& dir) const {
    std::vector<std::string> faults;
    checkStructure(dir, faults);
    checkBytes(dir, faults);
    std::vector<Row> rows;
    if (!readRows(dir, rows, faults)) {
        return faults;
    }
    int wrong = 0;
    for (std::size_t i = 0; i < std::min(rows.size(), m_reg.after.size()); ++i) {
        if (rows[i] != m_reg.after[i] && ++wrong <= kListedFaults) {
            faults.push_back("after the completing pass, row " + std::to_string(i + 1) + " is " +
                             showRow(rows[i]) + ", expected " + showRow(m_reg.after[i]));
        }
    }
    if (wrong > kListedFaults) {
        faults.push_back(std::to_string(wrong) + " rows in all differ after the completing pass");
    }
    return faults;
}

}  // namespace reliability
