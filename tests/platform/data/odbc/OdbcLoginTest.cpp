// How the driver logs in to a data source: the data source name, the user and the password go
// to the driver manager as separate arguments, so no setting can add an attribute of its own;
// and a data source that takes the connection but never answers fails within the connect
// timeout. The data sources are the test's own, in a private odbc.ini: FreeTDS pointed at
// listening sockets of the test on the loopback address (no server: the sockets record which
// port was dialled), and SQLite in a scratch file. Each test skips when its driver is not
// configured (scripts/servers/postgres.sh writes the variables).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/data/Driver.h"
#include "platform/data/Errors.h"
#include "platform/data/odbc/OdbcDriver.h"
#include "platform/data/odbc/OdbcTexts.h"
#include "tests/support/SilentListener.h"
#include "tests/support/TempDir.h"

namespace {

using ::testing::HasSubstr;

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Makes `sections` (odbc.ini text) the process's user data sources. Each test runs in a process
// of its own, before its first ODBC call; the system data sources stay visible.
void useDataSources(const testsupport::TempDir& dir, const std::string& sections) {
    const std::filesystem::path file = dir.write("odbc.ini", sections);
    ::setenv("ODBCINI", file.c_str(), 1);
}

data::ParamList params(const std::string& dsn, const std::string& user,
                       const std::string& connectTimeout = "15") {
    data::ParamList list = odbc::makeDriver()->defaultParams();
    for (data::Param& p : list) {
        if (p.name == "ODBC DSN") {
            p.value = dsn;
        } else if (p.name == "USER NAME") {
            p.value = user;
        } else if (p.name == "CONNECT TIMEOUT") {
            p.value = connectTimeout;
        }
    }
    return list;
}

std::string connectError(const data::ParamList& list, const std::string& password) {
    try {
        odbc::makeDriver()->connect(list, password);
    } catch (const data::EngineError& error) {
        return error.what();
    }
    ADD_FAILURE() << "connected";
    return {};
}

class FreeTdsLogin : public testing::Test {
  protected:
    void SetUp() override {
        const std::string driver = env("TAVELIN_TEST_FREETDS_DRIVER");
        if (driver.empty()) {
            GTEST_SKIP() << "FreeTDS not configured: TAVELIN_TEST_FREETDS_DRIVER is unset";
        }
        useDataSources(m_dir, "[TavelinTDS]\nDriver=" + driver + "\nServer=127.0.0.1\nPort=" +
                                  std::to_string(m_server.port()) + "\nTDS_Version=7.4\n");
    }

    testsupport::TempDir m_dir;
    testsupport::SilentListener m_server;  // the data source's own port
};

TEST_F(FreeTdsLogin, AServerThatNeverAnswersFailsWithinTheConnectTimeout) {
    const std::string message = connectError(params("TavelinTDS", "sa", "1"), "secret");
    EXPECT_THAT(message, HasSubstr(odbc::texts::cannotConnect("TavelinTDS")));
    EXPECT_THAT(message, HasSubstr(odbc::texts::kConnectTimedOut));
    EXPECT_EQ(m_server.connections(), 1);
}

// Values that would end their attribute in a connection string and add one naming another
// port; read as the login they are, they reach no port but the data source's own.
class FreeTdsInjection : public FreeTdsLogin, public testing::WithParamInterface<const char*> {};

TEST_P(FreeTdsInjection, NoSettingDialsAnotherPort) {
    testsupport::SilentListener other;
    const std::string injected = "};Port=" + std::to_string(other.port()) + ";X={";
    const std::string field = GetParam();
    const std::string user = field == std::string("user") ? "sa" + injected : "sa";
    const std::string password = field == std::string("password") ? "pw" + injected : "pw";
    connectError(params("TavelinTDS", user, "1"), password);
    EXPECT_EQ(other.connections(), 0) << "the driver dialled the port a setting named";
    EXPECT_EQ(m_server.connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Fields, FreeTdsInjection, testing::Values("user", "password"));

TEST(SqliteLogin, AUserNameCannotNameAnotherDatabase) {
    const std::string driver = env("TAVELIN_TEST_SQLITE_DRIVER");
    if (driver.empty()) {
        GTEST_SKIP() << "SQLite not configured: TAVELIN_TEST_SQLITE_DRIVER is unset";
    }
    const testsupport::TempDir dir;
    const std::filesystem::path own = dir.path() / "own.sqlite";
    const std::filesystem::path other = dir.path() / "other.sqlite";
    useDataSources(dir,
                   "[TavelinSQLiteOwn]\nDriver=" + driver + "\nDatabase=" + own.string() + "\n");
    const std::string user = "sa};Database=" + other.string() + ";Y={";
    auto connection = odbc::makeDriver()->connect(params("TavelinSQLiteOwn", user), "x");
    EXPECT_THROW(connection->openTable("Cad_Clientes"), data::EngineError);
    connection.reset();
    EXPECT_TRUE(std::filesystem::exists(own));
    EXPECT_FALSE(std::filesystem::exists(other)) << "the login opened another database";
}

TEST(OdbcTimeLimits, AreCheckedBeforeConnecting) {
    for (const char* name : {"CONNECT TIMEOUT", "STATEMENT TIMEOUT", "LOCK TIMEOUT"}) {
        for (const char* value : {"-1", "3601", "ten", "5s"}) {
            data::ParamList list = params("AnyDataSource", "sa");
            for (data::Param& p : list) {
                if (p.name == name) {
                    p.value = value;
                }
            }
            EXPECT_THAT(connectError(list, ""), HasSubstr(data::invalidParameterLine(name, value)));
        }
    }
}

TEST(OdbcCommitGroup, IsCheckedBeforeConnecting) {
    for (const char* value : {"0", "10001", "ten", "200 rows"}) {
        data::ParamList list = params("AnyDataSource", "sa");
        for (data::Param& p : list) {
            if (p.name == "COMMIT GROUP") {
                p.value = value;
            }
        }
        EXPECT_THAT(
            connectError(list, ""),
            HasSubstr(
                data::settingOutOfRange("COMMIT GROUP", value, 1, 10000, data::kUnitRows).what()));
    }
}

}  // namespace
