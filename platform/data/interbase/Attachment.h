#pragma once
// One attachment to a database, shared by the connection and the tables it opened, so that
// either may be released first.

#include "platform/data/interbase/FbApi.h"
#include "platform/data/interbase/RoundTripWatch.h"

#include <memory>
#include <string>
#include <vector>

namespace interbase {

struct AttachmentSettings {
    std::string serverName;
    std::string userName;
    int lockTimeoutSeconds = 5;
    // Rows a table's posts gather before they commit (data/CommitGroup.h).
    int commitGroupRows = 1;
    // Seconds to reach the server and attach; beyond them the attach fails.
    int connectTimeoutSeconds = 15;
    // Seconds one round trip to the server may take.
    int statementTimeoutSeconds = 60;
    // Opened data::OpenMode::ReadOnly: its tables read in read-only transactions and never
    // start another.
    bool openedReadOnly = false;
};

class Attachment {
  public:
    // Attaches with character set WIN1252 and the connect timeout; the password goes into the
    // attachment's parameter block only, never into a message. An attach that fails once the
    // connect timeout has passed says so first.
    Attachment(const AttachmentSettings& settings, const std::string& password);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    Firebird::IAttachment* get() const { return m_attachment; }
    int lockTimeoutSeconds() const { return m_lockTimeoutSeconds; }
    int commitGroupRows() const { return m_commitGroupRows; }
    // True when the database itself is read-only.
    bool isReadOnly() const { return m_readOnly; }
    // True when the attachment was opened read-only (AttachmentSettings::openedReadOnly).
    bool openedReadOnly() const { return m_openedReadOnly; }

    // Bounds the calling operation's round trips by the statement timeout, plus `extraSeconds`
    // (an edit's lock wait), for the life of the guard.
    RoundTripWatch::Guard watch(int extraSeconds = 0) {
        return RoundTripWatch::Guard(
            *m_watch, std::chrono::seconds(m_statementTimeoutSeconds + extraSeconds));
    }

    // True once an error raised through raise() said the connection to the server has ended.
    bool isLost() const { return m_lost; }
    // Raises the error as interbase::raise() does, noting first whether it ends the connection;
    // after the watch has ended the attachment, the error says that the server did not answer.
    [[noreturn]] void raise(const Firebird::FbException& error,
                            std::vector<std::string> leading = {});

  private:
    Ref<Firebird::IProvider> m_provider;
    Firebird::IAttachment* m_attachment = nullptr;
    int m_lockTimeoutSeconds;
    int m_commitGroupRows;
    int m_statementTimeoutSeconds;
    std::unique_ptr<RoundTripWatch> m_watch;
    bool m_readOnly = false;
    bool m_openedReadOnly;
    bool m_lost = false;
};

}  // namespace interbase
