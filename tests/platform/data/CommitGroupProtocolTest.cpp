// The cursor skeleton, the servers' keyset walk and CommitGroupProtocol over a fake GroupStore
// (tests/platform/data/FakeServer.h): the rules of Driver.h for every order of calls, a failure
// at each call of each server step, and the behaviour cases of the contract suite
// (DriverContractTest.cpp), which runs them against the real servers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/data/Errors.h"
#include "tests/platform/data/FakeServer.h"

namespace {

using fakeserver::Cursor;
using fakeserver::Server;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr std::size_t kCliente = 0;
constexpr std::size_t kCgc = 1;
constexpr std::size_t kNome = 2;

const std::vector<std::string> kKeys = {"0001", "0002", "0003", "0004", "0005"};

std::string oldCgc(const std::string& key) {
    return "old" + key;
}

Server serverWithRows() {
    Server server;
    for (const std::string& key : kKeys) {
        server.committed[key] = {key, oldCgc(key), "Nome " + key};
    }
    return server;
}

// The message of the EngineError `action` raises ("" when it raises none).
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const data::EngineError& error) {
        return error.what();
    }
    return "";
}

// The lines the fake's messages name its table and a row with.
const std::string kTable = "\n" + data::tableLine("CLIENTES");
std::string keyOf(const char* cliente) {
    return "\n" + data::keyLine({{"Cliente", data::quotedValue(std::string(cliente))}});
}

std::string firstLine(const std::string& message) {
    return message.substr(0, message.find('\n'));
}

std::string key(const data::TableCursor& cursor) {
    return cursor.value(kCliente).value_or("<null>");
}

// ---- Calls out of turn ----------------------------------------------------------------------

enum class State { Browsing, Editing, Closed, Empty, ReadOnly };

// The first line of the refusal of column 3, which the fake's table does not have.
const std::string kOutOfRange = firstLine(data::columnOutOfRange(3, "CLIENTES").what());

struct OutOfTurn {
    const char* name;
    State state;
    std::function<void(data::TableCursor&)> call;
    std::string answer;  // the first line of the error; "" for none
};

const OutOfTurn kOutOfTurn[] = {
    {"post while browsing", State::Browsing, [](auto& c) { c.post({}); }, data::kNotEditing},
    {"cancel while browsing", State::Browsing, [](auto& c) { c.cancel(); }, ""},
    {"edit while editing", State::Editing, [](auto& c) { c.edit(); }, data::kAlreadyEditing},
    {"next while editing", State::Editing, [](auto& c) { c.next(); }, data::kEditPending},
    {"value after close", State::Closed, [](auto& c) { c.value(0); }, data::kTableClosed},
    {"edit after close", State::Closed, [](auto& c) { c.edit(); }, data::kTableClosed},
    {"post after close", State::Closed, [](auto& c) { c.post({}); }, data::kTableClosed},
    {"cancel after close", State::Closed, [](auto& c) { c.cancel(); }, data::kTableClosed},
    {"next after close", State::Closed, [](auto& c) { c.next(); }, data::kTableClosed},
    {"count after close", State::Closed, [](auto& c) { c.recordCount(); }, data::kTableClosed},
    {"close after close", State::Closed, [](auto& c) { c.close(); }, ""},
    {"value without a row", State::Empty, [](auto& c) { c.value(0); }, data::kNoCurrentRecord},
    {"edit without a row", State::Empty, [](auto& c) { c.edit(); }, data::kNoCurrentRecord},
    {"post without a row", State::Empty, [](auto& c) { c.post({}); }, data::kNotEditing},
    {"next without a row", State::Empty, [](auto& c) { c.next(); }, ""},
    {"cancel without a row", State::Empty, [](auto& c) { c.cancel(); }, ""},
    {"edit of a read-only table", State::ReadOnly, [](auto& c) { c.edit(); }, data::kTableReadOnly},
    {"value out of range", State::Browsing, [](auto& c) { c.value(3); }, kOutOfRange},
    {"post out of range", State::Editing,
     [](auto& c) {
         c.post({{kNome, std::string("x")}, {3, std::string("x")}});
     },
     kOutOfRange},
    {"post of a value too long", State::Editing,
     [](auto& c) {
         c.post({{kCgc, std::string(21, '9')}});
     },
     data::kValueTooLong},
};

class CallsOutOfTurn : public ::testing::TestWithParam<OutOfTurn> {};

TEST_P(CallsOutOfTurn, RaiseTheOneAnswerAndChangeNothing) {
    const OutOfTurn& each = GetParam();
    for (const int group : {1, 3}) {
        SCOPED_TRACE("group of " + std::to_string(group));
        Server server = each.state == State::Empty ? Server() : serverWithRows();
        Cursor cursor(server, {group, each.state == State::ReadOnly});
        cursor.next();  // on 0002
        if (each.state == State::Editing) {
            cursor.edit();
        } else if (each.state == State::Closed) {
            cursor.close();
        }
        const std::map<std::string, fakeserver::Values> committed = server.committed;
        const std::set<std::string> locked = server.lockedByCursor;
        const std::string error = errorOf([&] { each.call(cursor); });
        EXPECT_EQ(firstLine(error), each.answer) << error;
        if (!error.empty() && each.state != State::Closed && each.state != State::Empty) {
            EXPECT_THAT(error, HasSubstr(kTable));
        }
        EXPECT_EQ(server.committed, committed);
        EXPECT_EQ(server.lockedByCursor, locked) << "the lock stays as it was";
        if (each.state == State::Browsing || each.state == State::Editing ||
            each.state == State::ReadOnly) {
            EXPECT_EQ(key(cursor), "0002") << "the position stays";
        }
        EXPECT_EQ(cursor.hasRow(), each.state != State::Closed && each.state != State::Empty);
        if (each.state == State::Editing) {
            // The edit went on through the refusal: it posts.
            cursor.post({{kNome, std::string("posted")}});
            cursor.close();
            EXPECT_EQ(server.committed.at("0002")[kNome], "posted");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Driver, CallsOutOfTurn, ::testing::ValuesIn(kOutOfTurn),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The refusal of a read-only table: its first line, its table and reason, then its row.
TEST(CursorSkeleton, AReadOnlyTableRefusesAnEditNamingTheTableTheReasonAndTheRow) {
    Server server = serverWithRows();
    Cursor cursor(server, {1, true});
    EXPECT_EQ(errorOf([&] { cursor.edit(); }), std::string(data::kTableReadOnly) + kTable + "\n" +
                                                   data::reasonLine("it is a fake") +
                                                   keyOf("0001"));
}

// ---- Every order of the calls ----------------------------------------------------------------

enum class Call { Edit, Post, Cancel, Next, Close };
constexpr Call kCalls[] = {Call::Edit, Call::Post, Call::Cancel, Call::Next, Call::Close};

// Driver.h's rules as a state machine: what each call answers, and what the table holds after
// the close.
struct Model {
    bool open = true;
    bool editing = false;
    std::size_t position = 0;
    std::map<std::string, std::string> cgc;  // as the table holds it once closed

    // The first line of the error the call raises, "" for none; `value` is what a post writes.
    std::string run(Call call, const std::string& value) {
        if (!open) {
            return call == Call::Close ? "" : data::kTableClosed;
        }
        switch (call) {
            case Call::Edit:
                if (editing) {
                    return data::kAlreadyEditing;
                }
                editing = true;
                return "";
            case Call::Post:
                if (!editing) {
                    return data::kNotEditing;
                }
                cgc[kKeys[position]] = value;
                editing = false;
                return "";
            case Call::Cancel:
                editing = false;
                return "";
            case Call::Next:
                if (editing) {
                    return data::kEditPending;
                }
                position = std::min(position + 1, kKeys.size() - 1);
                return "";
            case Call::Close:
                open = false;
                editing = false;
                return "";
        }
        return "";
    }
};

void runCall(data::TableCursor& cursor, Call call, const std::string& value) {
    switch (call) {
        case Call::Edit:
            cursor.edit();
            break;
        case Call::Post:
            cursor.post({{kCgc, value}});
            break;
        case Call::Cancel:
            cursor.cancel();
            break;
        case Call::Next:
            cursor.next();
            break;
        case Call::Close:
            cursor.close();
            break;
    }
}

std::string describe(const std::vector<Call>& calls) {
    static const char* const names[] = {"edit", "post", "cancel", "next", "close"};
    std::string text;
    for (const Call call : calls) {
        text += std::string(text.empty() ? "" : " ") + names[static_cast<int>(call)];
    }
    return text;
}

// Every sequence of six calls, with and without a commit group (and a group whose UPDATEs go one
// by one): each call answers as the rules say, a row is locked exactly while it is edited (in a
// group: at least then), and the table holds every post and nothing of a cancelled edit once
// closed.
TEST(CommitGroupProtocol, EveryOrderOfTheCallsKeepsTheRules) {
    constexpr int kLength = 6;
    const Cursor::Options configurations[] = {
        {1, false, true, 2}, {3, false, true, 2}, {3, false, false, 2}, {2, false, true, 1}};
    for (const Cursor::Options& options : configurations) {
        std::vector<Call> calls(kLength, Call::Edit);
        for (;;) {
            Server server = serverWithRows();
            Model model;
            for (const std::string& k : kKeys) {
                model.cgc[k] = oldCgc(k);
            }
            {
                Cursor cursor(server, options);
                for (std::size_t i = 0; i < calls.size(); ++i) {
                    // Appended piece by piece: GCC 12 misjudges "v" + std::string&& at -O3.
                    std::string value = "v";
                    value += std::to_string(i);
                    const std::string expected = model.run(calls[i], value);
                    const std::string error = errorOf([&] { runCall(cursor, calls[i], value); });
                    ASSERT_EQ(firstLine(error), expected)
                        << describe(calls) << ", call " << i << " (group " << options.groupRows
                        << "): " << error;
                    if (model.open) {
                        ASSERT_EQ(key(cursor), kKeys[model.position]) << describe(calls);
                        const bool locked = server.lockedByCursor.count(kKeys[model.position]) != 0;
                        if (options.groupRows == 1) {
                            ASSERT_EQ(locked, model.editing) << describe(calls) << ", call " << i;
                            ASSERT_EQ(server.lockedByCursor.size(), model.editing ? 1u : 0u);
                        } else if (model.editing) {
                            ASSERT_TRUE(locked) << describe(calls) << ", call " << i;
                        }
                    }
                }
                cursor.close();
            }
            std::map<std::string, std::string> held;
            for (const auto& [k, values] : server.committed) {
                held[k] = values[kCgc].value_or("<null>");
            }
            ASSERT_EQ(held, model.cgc) << describe(calls) << " (group " << options.groupRows << ")";
            ASSERT_TRUE(server.lockedByCursor.empty()) << describe(calls);
            ASSERT_FALSE(server.inTransaction) << describe(calls);
            // The next sequence.
            std::size_t i = 0;
            while (i < calls.size() && calls[i] == Call::Close) {
                calls[i++] = Call::Edit;
            }
            if (i == calls.size()) {
                break;
            }
            calls[i] = kCalls[static_cast<int>(calls[i]) + 1];
        }
    }
}

// ---- A failure at each call of each server step -------------------------------------------------

// The walk over every row, each edited and posted, the third cancelled once first. `posting`:
// the row whose post is under way (none between posts).
void walkAndPost(data::TableCursor& cursor, std::map<std::string, std::string>& posted,
                 std::optional<std::string>& posting) {
    for (;;) {
        const std::string at = key(cursor);
        if (at == "0003" && posted.count("cancelled") == 0) {
            cursor.edit();
            posted["cancelled"] = "";
            cursor.cancel();
        }
        if (posted.count(at) == 0) {
            cursor.edit();
            posting = at;
            cursor.post({{kCgc, "new" + at}});
            posting.reset();
            posted[at] = "new" + at;
        }
        cursor.next();
        if (key(cursor) == at) {
            return;
        }
    }
}

const char* const kSteps[] = {"begin", "lock",   "lockAhead", "update",
                              "batch", "commit", "rollBack",  "rowsAfter"};

// Whatever call of whatever step fails: the error is the store's, the cursor is left as the
// rules say (browsing with no lock and no transaction, unless an UPDATE without a group was
// refused: then still editing its locked row), nothing is half-committed (each row holds its old
// value or the one posted), a group's rows come back old and its error says how many, and the
// walk can go on and close.
TEST(CommitGroupProtocol, AFailureAtAnyStepLeavesTheRowsWholeAndTheCursorAsTheRulesSay) {
    for (const int group : {1, 3}) {
        for (const char* step : kSteps) {
            for (int call = 1;; ++call) {
                SCOPED_TRACE(std::string(step) + " call " + std::to_string(call) + ", group " +
                             std::to_string(group));
                Server server = serverWithRows();
                server.failingStep = step;
                server.failingCall = call;
                std::map<std::string, std::string> posted;
                std::optional<std::string> posting;
                Cursor cursor(server, {group});
                const std::string error = errorOf([&] { walkAndPost(cursor, posted, posting); });
                if (error.empty()) {
                    cursor.close();
                    break;  // the walk made fewer calls of the step
                }
                EXPECT_THAT(error, StartsWith(std::string(step) + " failed"));
                const bool survives = group == 1 && std::string(step) == "update";
                EXPECT_EQ(server.inTransaction, survives);
                EXPECT_EQ(server.lockedByCursor.size(), survives ? 1u : 0u);
                server.failingCall = 0;
                const std::string probe = errorOf([&] { cursor.edit(); });
                const bool editing = firstLine(probe) == data::kAlreadyEditing;
                EXPECT_EQ(editing, survives) << error;
                EXPECT_TRUE(editing || probe.empty()) << probe;
                cursor.cancel();
                // The rows posted before the failure that the store does not hold: a group's,
                // rolled back, and counted in the error's last line with the row whose post
                // failed (it was in the group too).
                int putBack = 0;
                for (const auto& [k, value] : posted) {
                    if (k != "cancelled" && server.cgcOf(k) != value) {
                        ++putBack;
                        EXPECT_EQ(server.cgcOf(k), oldCgc(k)) << k;
                    }
                }
                if (putBack > 0 && posting) {
                    ++putBack;
                }
                // The error's last line says how many rows were put back, when any were.
                const std::string last = error.substr(error.rfind('\n') + 1);
                if (putBack == 0) {
                    EXPECT_EQ(error, firstLine(error)) << "no line of rows put back";
                } else {
                    EXPECT_GT(group, 1);
                    EXPECT_EQ(last, data::rowsPutBackLine(putBack));
                }
                // The walk goes on (the row that failed is posted again) and closes.
                for (auto it = posted.begin(); it != posted.end();) {
                    it = server.cgcOf(it->first) == it->second || it->first == "cancelled"
                             ? std::next(it)
                             : posted.erase(it);
                }
                EXPECT_EQ(errorOf([&] { walkAndPost(cursor, posted, posting); }), "");
                EXPECT_EQ(errorOf([&] { cursor.close(); }), "");
                EXPECT_TRUE(server.lockedByCursor.empty());
                EXPECT_FALSE(server.inTransaction);
                for (const auto& [k, values] : server.committed) {
                    const bool posted = values[kCgc] == "new" + k;
                    EXPECT_TRUE(posted || values[kCgc] == oldCgc(k)) << k;
                }
            }
        }
    }
}

// ---- The contract suite's behaviour cases -----------------------------------------------------

// A group locks its rows ahead from its start, commits once full and at the close; a row
// another user holds makes it commit before the edit waits (and is refused here at once).
TEST(CommitGroupProtocol, AGroupLocksAheadCommitsWhenFullAndBeforeAHeldRow) {
    Server server = serverWithRows();
    Cursor cursor(server, {3});
    cursor.edit();
    EXPECT_EQ(server.lockedByCursor, (std::set<std::string>{"0001", "0002", "0003"}));
    cursor.post({{kCgc, std::string("a")}});
    EXPECT_EQ(server.cgcOf("0001"), oldCgc("0001")) << "not committed before it is full";
    for (const char* value : {"b", "c"}) {
        cursor.next();
        cursor.edit();
        cursor.post({{kCgc, std::string(value)}});
    }
    EXPECT_EQ(server.commits, 1);
    EXPECT_EQ(server.cgcOf("0003"), "c");
    EXPECT_TRUE(server.lockedByCursor.empty());

    server.heldByOther.insert("0005");
    cursor.next();
    cursor.edit();
    cursor.post({{kCgc, std::string("d")}});
    cursor.next();
    EXPECT_THAT(errorOf([&] { cursor.edit(); }),
                StartsWith(data::kRowHeld + kTable + keyOf("0005")));
    EXPECT_EQ(server.cgcOf("0004"), "d") << "the group committed before the wait";
    EXPECT_TRUE(server.lockedByCursor.empty());
    server.heldByOther.clear();
    cursor.edit();
    cursor.post({{kCgc, std::string("e")}});
    EXPECT_EQ(server.cgcOf("0005"), oldCgc("0005")) << "a new group, not yet full";
    cursor.close();
    EXPECT_EQ(server.cgcOf("0005"), "e") << "committed at the close";
}

// A group that has grown old is due however few rows it holds: it commits at the post (and
// would at the next move) that finds it so.
TEST(CommitGroupProtocol, AnOldGroupCommitsHoweverFewRowsItHolds) {
    Server server = serverWithRows();
    Cursor::Options options;
    options.groupRows = 3;
    options.groupAge = std::chrono::milliseconds(0);
    Cursor cursor(server, options);
    cursor.edit();
    cursor.post({{kCgc, std::string("a")}});
    EXPECT_EQ(server.cgcOf("0001"), "a");
    EXPECT_EQ(server.commits, 1);
    EXPECT_TRUE(server.lockedByCursor.empty());
    cursor.close();
}

// The waiting UPDATEs of a group go together, one batch per set of changed columns; where the
// store takes no batch each goes at once.
TEST(CommitGroupProtocol, TheWaitingUpdatesGoOnePerSetOfChangedColumns) {
    for (const bool batches : {true, false}) {
        Server server = serverWithRows();
        Cursor cursor(server, {5, false, batches});
        const std::vector<std::vector<data::ColumnChange>> posts = {
            {{kCgc, std::string("1")}},
            {{kCgc, std::string("2")}, {kNome, std::string("n")}},
            {{kCgc, std::string("3")}},
            {{kNome, std::string("m")}, {kCgc, std::string("4")}},
            {},
        };
        for (const auto& changes : posts) {
            cursor.edit();
            cursor.post(changes);
            cursor.next();
        }
        cursor.close();
        using Batch = std::pair<std::vector<std::size_t>, std::size_t>;
        const std::vector<Batch> expected = {{{kCgc}, 2}, {{kCgc, kNome}, 2}};
        EXPECT_EQ(server.batches, batches ? expected : std::vector<Batch>());
        EXPECT_EQ(server.calls["update"], batches ? 0 : 4);
        EXPECT_EQ(server.cgcOf("0004"), "4");
        EXPECT_EQ(server.committed.at("0004")[kNome], "m");
        EXPECT_EQ(server.commits, 1);
    }
}

// A post that gives the row another key commits at once and the walk goes on after the row's
// new place (here before its old one); a key written with its own value changes no key: no early
// commit, no re-seek.
TEST(CommitGroupProtocol, TheKeyChangesByValueNotByColumn) {
    Server server = serverWithRows();
    Cursor cursor(server, {3});
    cursor.edit();
    cursor.post({{kCliente, std::string("0001")}, {kCgc, std::string("same key")}});
    EXPECT_EQ(server.commits, 0);
    cursor.next();
    EXPECT_EQ(key(cursor), "0002");
    cursor.next();
    cursor.next();
    cursor.edit();
    cursor.post({{kCliente, std::string("0000")}});
    EXPECT_EQ(server.commits, 1) << "a changed key commits at once";
    EXPECT_EQ(server.cgcOf("0001"), "same key");
    EXPECT_EQ(key(cursor), "0000");
    cursor.next();
    EXPECT_EQ(key(cursor), "0001") << "after the new place: served again, not 0005";
    cursor.close();
    EXPECT_EQ(server.committed.count("0004"), 0u);
}

// A value too long is refused before anything is sent, in a group too: the edit goes on and the
// group keeps its rows; a row gone is refused and leaves the cursor browsing.
TEST(CommitGroupProtocol, ARefusedPostKeepsTheEditAndAVanishedRowEndsIt) {
    Server server = serverWithRows();
    Cursor cursor(server, {3});
    cursor.edit();
    cursor.post({{kCgc, std::string("kept")}});
    cursor.next();
    cursor.edit();
    EXPECT_THAT(errorOf([&] {
                    cursor.post({{kCgc, std::string(21, '9')}});
                }),
                StartsWith(std::string(data::kValueTooLong)));
    EXPECT_EQ(firstLine(errorOf([&] { cursor.next(); })), data::kEditPending);
    cursor.post({{kNome, std::string("Bia")}});
    cursor.close();
    EXPECT_EQ(server.cgcOf("0001"), "kept");
    EXPECT_EQ(server.committed.at("0002")[kNome], "Bia");

    Cursor again(server, {1});
    server.committed.erase("0001");
    EXPECT_THAT(errorOf([&] { again.edit(); }),
                StartsWith(data::kRowVanished + kTable + keyOf("0001")));
    EXPECT_EQ(firstLine(errorOf([&] { again.post({}); })), data::kNotEditing);
    EXPECT_FALSE(server.inTransaction);
}

}  // namespace
