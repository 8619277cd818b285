// A long task in a click handler (ui::BusyTask) against a real window system, one body for both
// back ends (LiveWindowSystem.h): the window answers the system's liveness question in the
// middle of the task, a click given during the task starts no task inside it nor after it, and
// keys typed during the task never answer the box that reports its outcome.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/BusyTask.h"
#include "platform/ui/ShowMessage.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TForm.h"
#include "tests/platform/ui/LiveWindowSystem.h"

namespace {

using namespace std::chrono_literals;
namespace live = uitest::live;

using uitest::live::g_argc;
using uitest::live::g_argv;

// Steps of a millisecond until the test's other thread says stop, as a pass over a register's
// rows; at most about ten seconds, should that thread never say it.
class SlowTask {
  public:
    void run() {
        ++m_started;
        m_deepest = std::max(m_deepest, ++m_depth);
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{m_depth};
        ui::BusyTask busy(ui::application());
        running = true;
        constexpr int kMostSteps = 10000;
        for (int step = 0; !stop && step < kMostSteps; ++step) {
            std::this_thread::sleep_for(1ms);
            busy.stepDone(step + 1, kMostSteps);
        }
        running = false;
        if (!failure.empty()) {
            throw std::runtime_error(failure);
        }
    }

    // Waits, a bounded while, until the task runs.
    bool awaitRunning() const {
        for (int wait = 0; wait < 1000 && !running; ++wait) {
            std::this_thread::sleep_for(10ms);
        }
        return running;
    }

    int started() const { return m_started; }
    int deepest() const { return m_deepest; }

    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::string failure;  // when set, the task ends by an error with this message

  private:
    int m_started = 0;
    int m_depth = 0;
    int m_deepest = 0;
};

// The program's window in small: one button whose click runs the task and, when the task
// succeeds, the completion message.
struct Window {
    Window() : button(&form) {
        form.setCaption("Tavelin");
        form.setOuterSize(190, 101);
        button.setCaption("Executar processo");
        button.setBounds(10, 20, 151, 29);
        button.setOnClick([this](ui::TObject*) {
            task.run();
            ui::ShowMessage("Processo realizado com sucesso");
        });
    }
    ui::TForm form;
    ui::TButton button;
    SlowTask task;
};

// Each test has the application and the window shown and active, as the operator finds it.
class BusyTaskTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { s_unavailable = live::start(); }
    void SetUp() override {
        if (!s_unavailable.empty()) {
            GTEST_SKIP() << s_unavailable;
        }
        m_app.emplace(g_argc, g_argv);
        m_window.emplace();
        ASSERT_TRUE(live::showActive(window().form));
    }
    Window& window() { return *m_window; }
    static std::string s_unavailable;

  private:
    std::optional<ui::TApplication> m_app;
    std::optional<Window> m_window;  // after the application, and gone before it
};

std::string BusyTaskTest::s_unavailable;

TEST_F(BusyTaskTest, TheWindowAnswersTheWindowSystemInTheMiddleOfALongTask) {
    const live::BoxWatch boxes(0ms);
    const live::WindowId id = live::windowId(window().form);

    std::vector<bool> answered;
    bool runningAfterThePings = false;
    std::thread other([&] {
        if (window().task.awaitRunning()) {
            for (int ping = 0; ping < 5; ++ping) {
                std::this_thread::sleep_for(100ms);
                answered.push_back(live::answersPing(id, live::kPingAnswerBound));
            }
            runningAfterThePings = window().task.running;
        }
        window().task.stop = true;
    });
    window().button.click();
    other.join();

    EXPECT_EQ(answered, std::vector<bool>(5, true));
    EXPECT_TRUE(runningAfterThePings) << "the pings were not all made while the task ran";
    EXPECT_EQ(boxes.textsSeenOpen(), std::vector<std::string>{"Processo realizado com sucesso"});
}

TEST_F(BusyTaskTest, AClickDuringATaskStartsNoTaskInsideItNorAfterIt) {
    const live::BoxWatch boxes(0ms);
    const live::ScreenPoint buttonCentre = live::centreOf(window().button);

    std::thread other([&] {
        if (window().task.awaitRunning()) {
            live::clickWithMouse(buttonCentre);
            live::clickByMessage(window().button);
            std::this_thread::sleep_for(300ms);
        }
        window().task.stop = true;
    });
    window().button.click();
    other.join();
    live::serveFor(500ms);

    EXPECT_EQ(window().task.started(), 1);
    EXPECT_EQ(window().task.deepest(), 1);
    EXPECT_EQ(boxes.textsSeenOpen(), std::vector<std::string>{"Processo realizado com sucesso"});
}

// The operator presses Return (and Alt+F4) while the busy cursor shows, to hurry the program
// along; the box that then reports the task's end, an error or the completion, must stay open
// for the operator to read.
TEST_F(BusyTaskTest, KeysTypedDuringATaskLeaveTheBoxThatEndsItOpen) {
    struct Case {
        std::string failure;
        std::string box;
    };
    const std::vector<Case> cases{
        {"Value is longer than the field.", "Value is longer than the field."},
        {"", "Processo realizado com sucesso"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.box);
        window().task.failure = each.failure;
        window().task.stop = false;
        // Open for more than the time the typed keys would need to reach and close it.
        const live::BoxWatch boxes(700ms);
        std::thread other([&] {
            if (window().task.awaitRunning()) {
                std::this_thread::sleep_for(100ms);
                live::typeReturnThenAltF4();
                std::this_thread::sleep_for(300ms);
            }
            window().task.stop = true;
        });
        window().button.click();
        other.join();
        EXPECT_EQ(boxes.textsSeenOpen(), std::vector<std::string>{each.box});
        live::serveFor(300ms);
        EXPECT_TRUE(live::isShown(window().form)) << "the window went with the keys typed ahead";
    }
    EXPECT_EQ(window().task.started(), 2);
}

}  // namespace
