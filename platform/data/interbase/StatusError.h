#pragma once
// The one place where Firebird's status vectors become engine errors: what a vector says (a held
// row, a lost attachment) and the EngineError an operator reads, the client library's own lines
// after ours.

#include <firebird/Interface.h>

#include <string>
#include <vector>

namespace interbase {

// The message lines of a status vector (fb_interpret), in order.
std::vector<std::string> statusLines(const Firebird::IStatus* status);

// True when the status vector names `code` anywhere (the first error or a later one).
bool hasCode(const Firebird::IStatus* status, ISC_STATUS code);

// True when the error says another transaction holds the row (lock conflict, deadlock, update
// conflict, lock time-out).
bool isLockConflict(const Firebird::IStatus* status);

// Raises data::EngineError made of `leading` followed by the status vector's lines.
[[noreturn]] void raise(const Firebird::FbException& error, std::vector<std::string> leading = {});

// Errors after which the attachment is gone: the network failed, the server or the database
// shut down, or the attachment was deleted on the server.
bool endsConnection(const Firebird::IStatus* status);

}  // namespace interbase
