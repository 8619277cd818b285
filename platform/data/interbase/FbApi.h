#pragma once
// Thin RAII over the Firebird 3 client library's OO API: the master interface and owners for the
// reference-counted handles. Every call into the library goes through a Status, whose wrapper
// throws Firebird::FbException; the driver's public operations turn that into data::EngineError
// with raise() (StatusError.h).

#include <firebird/Interface.h>

#include "platform/data/interbase/StatusError.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace interbase {

Firebird::IMaster* master();
Firebird::IUtil* util();

// One status vector for a run of calls; throws Firebird::FbException on the first failure.
class Status {
  public:
    Status() : m_wrapper(master()->getStatus()) {}
    ~Status() { m_wrapper.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::ThrowStatusWrapper* operator->() { return &m_wrapper; }
    Firebird::ThrowStatusWrapper* get() { return &m_wrapper; }

  private:
    Firebird::ThrowStatusWrapper m_wrapper;
};

// Ends a handle with `finish` (free, close, rollback, detach) and ignores a failure, after which
// the handle is only released: a lost attachment has ended it on the server already.
template <typename T, typename Finish>
void finishQuietly(T* handle, Finish finish) {
    Firebird::CheckStatusWrapper status(master()->getStatus());
    finish(handle, &status);
    if (status.getState() & Firebird::IStatus::STATE_ERRORS) {
        handle->release();
    }
    status.dispose();
}

// A parameter block builder (DPB, TPB, ...), disposed when it goes.
struct XpbDeleter {
    void operator()(Firebird::IXpbBuilder* builder) const { builder->dispose(); }
};
using Xpb = std::unique_ptr<Firebird::IXpbBuilder, XpbDeleter>;

// Owns one reference of a reference-counted interface (metadata, builders, providers).
template <typename T>
class Ref {
  public:
    Ref() = default;
    explicit Ref(T* p) : m_p(p) {}
    ~Ref() { reset(); }
    Ref(Ref&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() {
        if (m_p) {
            m_p->release();
            m_p = nullptr;
        }
    }

  private:
    T* m_p = nullptr;
};

// A prepared statement; freed on the server when destroyed.
class Statement {
  public:
    Statement(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
              const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Firebird::IStatement* get() const { return m_statement; }
    Firebird::IStatement* operator->() const { return m_statement; }

  private:
    Firebird::IStatement* m_statement = nullptr;
};

// An open result set; closed when destroyed.
class Cursor {
  public:
    Cursor() = default;
    explicit Cursor(Firebird::IResultSet* resultSet) : m_resultSet(resultSet) {}
    ~Cursor() { reset(); }
    Cursor(Cursor&& other) noexcept : m_resultSet(std::exchange(other.m_resultSet, nullptr)) {}
    Cursor& operator=(Cursor&& other) noexcept;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Fetches the next row into `buffer`; false at the end.
    bool fetch(void* buffer);
    explicit operator bool() const { return m_resultSet != nullptr; }
    void reset();

  private:
    Firebird::IResultSet* m_resultSet = nullptr;
};

// A transaction; rolled back when destroyed without commit.
class Transaction {
  public:
    Transaction() = default;
    Transaction(Firebird::IAttachment* attachment, const std::vector<unsigned char>& tpb);
    ~Transaction() { rollback(); }
    Transaction(Transaction&& other) noexcept : m_tx(std::exchange(other.m_tx, nullptr)) {}
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Firebird::ITransaction* get() const { return m_tx; }
    explicit operator bool() const { return m_tx != nullptr; }

    // Commits; throws FbException on failure, after which the transaction has been rolled back
    // (or ended with its attachment) and is gone.
    void commit();
    // Rolls back; never throws (a lost connection has rolled back already).
    void rollback();

  private:
    Firebird::ITransaction* m_tx = nullptr;
};

// Transaction parameter blocks.
std::vector<unsigned char> readOnlyTpb();
// Read committed, writable; waits `lockTimeoutSeconds` for a row another transaction holds
// (no wait at all for 0).
std::vector<unsigned char> writeTpb(int lockTimeoutSeconds);

}  // namespace interbase
