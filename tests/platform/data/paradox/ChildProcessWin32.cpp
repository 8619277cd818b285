// ChildProcess on Windows: the test program started again, running only the test below, which
// runs the role named in its environment.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <map>

#include "tests/platform/data/paradox/ChildProcess.h"
#include "tests/support/StartProcess.h"

namespace paradox::test {

std::map<std::string, ChildRole>& childRoles();

namespace {

constexpr const wchar_t* kRoleVariable = L"TAVELIN_TEST_CHILD_ROLE";
constexpr const wchar_t* kArgsVariable = L"TAVELIN_TEST_CHILD_ARGS";

// Arguments are test paths and numbers: ASCII, one a line.
std::wstring widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::string environment(const wchar_t* name) {
    wchar_t value[32768];
    const DWORD length = GetEnvironmentVariableW(name, value, 32768);
    return length == 0 || length >= 32768 ? std::string()
                                          : std::string(value, value + length);  // ASCII
}

// Runs the role the environment names.
int runChildRoleFromEnvironment() {
    const std::string role = environment(kRoleVariable);
    std::vector<std::string> args;
    std::string rest = environment(kArgsVariable);
    for (std::size_t end; (end = rest.find('\n')) != std::string::npos; rest.erase(0, end + 1)) {
        args.push_back(rest.substr(0, end));
    }
    const auto found = childRoles().find(role);
    if (found == childRoles().end()) {
        return 1;
    }
    try {
        return found->second(args);
    } catch (...) {
        return 1;
    }
}

}  // namespace

ChildProcess::ChildProcess(const std::string& role, const std::vector<std::string>& args) {
    childRoles().at(role);  // a role the tests registered
    std::string joined;
    for (const std::string& arg : args) {
        joined += arg + "\n";
    }
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(program) +
                               L"\" --gtest_filter=ChildRole.DISABLED_Run"
                               L" --gtest_also_run_disabled_tests --gtest_brief=1";
    // The child inherits the environment as it is when it starts.
    SetEnvironmentVariableW(kRoleVariable, widen(role).c_str());
    SetEnvironmentVariableW(kArgsVariable, widen(joined).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = testsupport::startProcess([&] {
        return CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process);
    });
    SetEnvironmentVariableW(kRoleVariable, nullptr);
    SetEnvironmentVariableW(kArgsVariable, nullptr);
    if (!started) {
        ADD_FAILURE() << "cannot start a child process: error " << GetLastError();
        return;
    }
    CloseHandle(process.hThread);
    m_process = process.hProcess;
}

ChildProcess::~ChildProcess() {
    kill();
}

void ChildProcess::kill() {
    if (m_process != nullptr) {
        TerminateProcess(m_process, 137);
        wait();
    }
}

int ChildProcess::wait() {
    if (m_process != nullptr) {
        WaitForSingleObject(m_process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        CloseHandle(m_process);
        m_process = nullptr;
        m_exitCode = int(code);
    }
    return m_exitCode;
}

bool ChildProcess::running() {
    if (m_process == nullptr) {
        return false;
    }
    if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
        return true;
    }
    wait();
    return false;
}

// Not a test: the entry point of a child process (disabled, so that it runs only when asked).
TEST(ChildRole, DISABLED_Run) {
    std::_Exit(runChildRoleFromEnvironment());
}

}  // namespace paradox::test
