// The program's own window over a real register during a long pass, on an X server of the
// test's own with real input (tests/platform/ui/LiveWindowSystem.h): the window answers the
// window system's liveness question all along, the commits of twenty thousand rows at a time
// included, and Return and Alt+F4 typed meanwhile leave the error box that ends the pass open.
// The Windows edition's Tavelin.exe test does the same under Wine.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/UTavelin.h"
#include "normalisation/Register.h"
#include "platform/data/Errors.h"
#include "platform/data/files/FileCalls.h"
#include "platform/ui/TApplication.h"
#include "tests/platform/ui/LiveWindowSystem.h"
#include "tests/support/ParadoxFixture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
namespace live = uitest::live;
using namespace std::chrono_literals;

// Rows enough for several journal steps.
constexpr int kRows = 400000;

// Every write of the pass takes a little longer until the operator is done, so that the pass is
// still running when the pings and keys have been sent however fast the machine is. Between two
// of the commit's calls to the window (every 256 ranges) the delay adds about 13 ms.
class WritesSlowedUntil : public files::FileCalls {
  public:
    explicit WritesSlowedUntil(const std::atomic<bool>& done) : m_done(done) {}
    std::int64_t write(files::FileHandle file, const void* buffer, std::size_t length,
                       files::FileOffset offset) override {
        if (!m_done) {
            std::this_thread::sleep_for(50us);
        }
        return FileCalls::write(file, buffer, length, offset);
    }

  private:
    const std::atomic<bool>& m_done;
};

TEST(LongPassTest, TheWindowAnswersAllAlongAndKeysTypedAheadLeaveTheErrorBoxOpen) {
    if (const std::string unavailable = live::start(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    const testsupport::TempDir dir;
    const testsupport::WorkingDirectory inside(dir.path());
    testsupport::makeTable(dir.path(), normalisation::Register::kTableName,
                           testsupport::kRegisterOfARefusedEnd,
                           testsupport::registerOfARefusedEnd(kRows));
    std::ofstream(dir.path() / "Brivanto.ini", std::ios::binary)
        << "[BDados]\r\nTipo=Standard\r\nCaminho=" << dir.path().string() << "\r\n";
    // The journal lies beside the register from the pass's first commit until its close.
    const fs::path journal = dir.path() / "Cad_Clientes.DB-journal";

    ui::TApplication app(live::g_argc, live::g_argv);
    app.createForm(FTavelin);
    ASSERT_TRUE(live::showActive(*FTavelin));
    const live::WindowId id = live::windowId(*FTavelin);
    // Open for more than the time the typed keys would need to reach and close it.
    const live::BoxWatch boxes(700ms);

    std::vector<bool> answered;
    bool passRanAllAlong = false;
    std::atomic<bool> operatorDone = false;
    WritesSlowedUntil slowWrites(operatorDone);
    const files::ScopedFileCalls slowed(slowWrites);
    std::thread operatorAndSystem([&] {
        for (int wait = 0; wait < 1000 && !fs::exists(journal); ++wait) {
            std::this_thread::sleep_for(5ms);
        }
        for (int ping = 0; ping < 5; ++ping) {
            answered.push_back(live::answersPing(id, live::kPingAnswerBound));
            std::this_thread::sleep_for(50ms);
        }
        live::typeReturnThenAltF4();
        passRanAllAlong = fs::exists(journal);
        operatorDone = true;
    });
    FTavelin->Button1.click();
    operatorAndSystem.join();

    EXPECT_TRUE(passRanAllAlong) << "the pass ended before the pings and keys: too short a test";
    EXPECT_EQ(answered, std::vector<bool>(5, true));
    ASSERT_EQ(boxes.textsSeenOpen().size(), 1u) << "the error box went unread";
    EXPECT_TRUE(boxes.textsSeenOpen()[0].starts_with(data::kValueTooLong))
        << boxes.textsSeenOpen()[0];
    live::serveFor(300ms);
    EXPECT_TRUE(live::isShown(*FTavelin)) << "the Alt+F4 typed during the pass closed the window";
}

}  // namespace
