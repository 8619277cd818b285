#include "platform/data/interbase/InterbaseDriver.h"

#include "platform/data/Errors.h"
#include "platform/data/TimeLimits.h"
#include "platform/data/interbase/Attachment.h"
#include "platform/data/interbase/InterbaseCursor.h"

#include <charconv>

namespace interbase {
namespace {

constexpr const char* kServerName = "SERVER NAME";
constexpr const char* kUserName = "USER NAME";
constexpr const char* kLockTimeout = "LOCK TIMEOUT";
constexpr int kDefaultLockTimeout = 5;
constexpr int kMaxLockTimeout = 32767;

std::string paramValue(const data::ParamList& params, const char* name) {
    const data::Param* param = data::findParam(params, name);
    return param ? param->value : std::string();
}

// A parameter in whole seconds from `lowest` to `highest`; `fallback` when empty.
int secondsParam(const data::ParamList& params, const char* name, int fallback, int lowest,
                 int highest) {
    const std::string text = paramValue(params, name);
    if (text.empty()) {
        return fallback;
    }
    int seconds = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds < lowest ||
        seconds > highest) {
        throw data::EngineError(std::vector<std::string>{
            "Invalid parameter value: " + std::string(name) + " = '" + text + "'.",
            "Expected whole seconds from " + std::to_string(lowest) + " to " +
                std::to_string(highest) + "."});
    }
    return seconds;
}

class InterbaseConnection final : public data::Connection {
  public:
    explicit InterbaseConnection(std::shared_ptr<Attachment> attachment)
        : m_attachment(std::move(attachment)) {}

    std::unique_ptr<data::TableCursor> openTable(const std::string& tableName) override {
        const RoundTripWatch::Guard bounded = m_attachment->watch();
        try {
            return std::make_unique<InterbaseCursor>(m_attachment, tableName);
        } catch (const Firebird::FbException& error) {
            m_attachment->raise(error);
        }
    }

    bool isLost() const override { return m_attachment->isLost(); }

  private:
    std::shared_ptr<Attachment> m_attachment;
};

class InterbaseDriver final : public data::Driver {
  public:
    std::string name() const override { return "INTRBASE"; }

    data::ParamList defaultParams() const override {
        return {
            {kServerName, ""},
            {kUserName, ""},
            {kLockTimeout, std::to_string(kDefaultLockTimeout)},
            {data::kConnectTimeoutParam, std::to_string(data::kDefaultConnectTimeoutSeconds)},
            {data::kStatementTimeoutParam, std::to_string(data::kDefaultStatementTimeoutSeconds)}};
    }

    std::unique_ptr<data::Connection> connect(const data::ParamList& params,
                                              const std::string& password) override {
        AttachmentSettings settings;
        settings.serverName = paramValue(params, kServerName);
        settings.userName = paramValue(params, kUserName);
        settings.lockTimeoutSeconds =
            secondsParam(params, kLockTimeout, kDefaultLockTimeout, 0, kMaxLockTimeout);
        settings.connectTimeoutSeconds =
            secondsParam(params, data::kConnectTimeoutParam, data::kDefaultConnectTimeoutSeconds, 1,
                         data::kMaxTimeoutSeconds);
        settings.statementTimeoutSeconds =
            secondsParam(params, data::kStatementTimeoutParam,
                         data::kDefaultStatementTimeoutSeconds, 1, data::kMaxTimeoutSeconds);
        try {
            return std::make_unique<InterbaseConnection>(
                std::make_shared<Attachment>(settings, password));
        } catch (const Firebird::FbException& error) {
            raise(error);
        }
    }
};

}  // namespace

std::unique_ptr<data::Driver> makeDriver() {
    return std::make_unique<InterbaseDriver>();
}

}  // namespace interbase
