#include "tests/platform/data/FakeServer.h"

#include "platform/data/Errors.h"

namespace fakeserver {

void Server::call(const std::string& step) {
    if (++calls[step] == failingCall && step == failingStep) {
        throw data::EngineError(step + " failed");
    }
}

std::optional<std::string> Server::cgcOf(const std::string& key) const {
    const auto found = committed.find(key);
    return found == committed.end() ? std::nullopt : found->second[1];
}

data::WalkedRow walked(const Values& values) {
    return {values, {values[0].value_or("")}};
}

Cursor::Cursor(Server& server, Options options) : m_server(server), m_options(options) {
    m_columns = {
        {"Cliente", true, "String", 4}, {"CGC", true, "String", 20}, {"Nome", true, "String", 40}};
    std::vector<data::WalkedRow> first;
    for (const auto& [key, values] : m_server.committed) {
        if (first.size() == m_options.pageRows) {
            break;
        }
        first.push_back(walked(values));
    }
    startWalk({0}, m_options.groupRows, std::move(first), m_options.groupAge);
}

Cursor::~Cursor() {
    // As a driver's cursor destroyed without close(): nothing more is committed.
    endTransaction();
}

std::vector<std::string> Cursor::rowLines() const {
    return {data::keyLine({{"Cliente", data::quotedValue(currentRow().values[0])}})};
}

std::int64_t Cursor::countRows() {
    return static_cast<std::int64_t>(m_server.committed.size());
}

std::map<std::string, Values>& Cursor::rows() {
    return m_working ? *m_working : m_server.committed;
}

std::vector<data::WalkedRow> Cursor::rowsAfter(const data::WalkedRow& row) {
    m_server.call("rowsAfter");
    std::vector<data::WalkedRow> page;
    for (auto at = m_server.committed.upper_bound(row.key[0]);
         at != m_server.committed.end() && page.size() < m_options.pageRows; ++at) {
        page.push_back(walked(at->second));
    }
    return page;
}

void Cursor::beginTransaction(data::WhenHeld /*whenHeld*/) {
    m_server.call("begin");
    m_working = m_server.committed;
    m_server.inTransaction = true;
}

void Cursor::endTransaction() noexcept {
    m_working.reset();
    m_server.inTransaction = false;
    m_server.lockedByCursor.clear();
}

void Cursor::commitTransaction() {
    try {
        m_server.call("commit");
    } catch (const data::EngineError&) {
        endTransaction();  // a failed commit rolls back
        throw;
    }
    m_server.committed = *m_working;
    ++m_server.commits;
    endTransaction();
}

void Cursor::rollBack() {
    endTransaction();  // over either way
    m_server.call("rollBack");
}

void Cursor::abandonTransaction() noexcept {
    endTransaction();
}

bool Cursor::lockRow(data::WalkedRow& row, data::WhenHeld whenHeld) {
    m_server.call("lock");
    const std::string& key = row.key[0];
    if (m_server.heldByOther.count(key) != 0) {
        if (whenHeld == data::WhenHeld::PassBy) {
            return false;
        }
        throw rowFailure(data::kRowHeld);
    }
    const auto found = rows().find(key);
    if (found == rows().end()) {
        throw rowFailure(data::kRowVanished);
    }
    m_server.lockedByCursor.insert(key);
    row = walked(found->second);
    return true;
}

std::vector<data::WalkedRow> Cursor::lockRowsFrom(const data::WalkedRow& row) {
    m_server.call("lockAhead");
    std::vector<data::WalkedRow> locked;
    for (auto at = rows().lower_bound(row.key[0]);
         at != rows().end() && locked.size() < static_cast<std::size_t>(groupRows()); ++at) {
        if (m_server.heldByOther.count(at->first) == 0) {
            m_server.lockedByCursor.insert(at->first);
            locked.push_back(walked(at->second));
        }
    }
    return locked;
}

void Cursor::apply(const std::string& key, const data::ChangedColumns& changed) {
    Values values = rows().at(key);
    for (const auto& [column, value] : changed) {
        values[column] = value;
    }
    rows().erase(key);
    rows()[values[0].value_or("")] = values;
}

data::WalkedRow Cursor::updateRow(const data::WalkedRow& row, const data::ChangedColumns& changed) {
    m_server.call("update");
    apply(row.key[0], changed);
    Values values = row.values;
    for (const auto& [column, value] : changed) {
        values[column] = value;
    }
    return walked(values);
}

void Cursor::updateRows(const std::vector<std::size_t>& columns,
                        const std::vector<const data::PendingUpdate*>& rows) {
    m_server.call("batch");
    m_server.batches.emplace_back(columns, rows.size());
    for (const data::PendingUpdate* row : rows) {
        apply(row->key[0], row->changed);
    }
}

}  // namespace fakeserver
