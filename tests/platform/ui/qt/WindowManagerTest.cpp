// The program's windows under a reparenting window manager (openbox, on an X server of the
// test's own): the main window takes its outer size, the manager's frame included, and its place
// in the middle of the screen from its first show, goes where the operator drags it, and the
// message boxes are centred the same way. The geometry is read from the X server. Skips when
// Xvfb, openbox or xdotool is not installed.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QMessageBox>
#include <QScreen>
#include <QtTest/QTest>
#include <memory>

#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TForm.h"
#include "platform/ui/qt/MessageBoxPresenter.h"
#include "platform/ui/qt/XAtom.h"
#include "tests/platform/ui/qt/WindowManager.h"
#include "tests/platform/ui/qt/Xdotool.h"

extern char** environ;

void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << "x" << rect.height() << " at " << rect.x() << "," << rect.y();
}
void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << "x" << size.height();
}

namespace {

using uitest::WindowManager;
using uitest::xdotool;

int g_argc = 1;
char g_programName[] = "window-manager-test";
char* g_argv[] = {g_programName, nullptr};

constexpr int kBound = 10000;  // ms: how long a state the tests wait for may take to come

// Where a window of `size` stands centred on the screen: a half pixel either way is the
// rounding of an odd difference.
bool centredOn(const QRect& outer, const QRect& screen) {
    return std::abs((outer.left() - screen.left()) - (screen.right() - outer.right())) <= 1 &&
           std::abs((outer.top() - screen.top()) - (screen.bottom() - outer.bottom())) <= 1;
}

class UnderWindowManager : public testing::Test {
  protected:
    static void SetUpTestSuite() { s_manager = new WindowManager(); }
    static void TearDownTestSuite() {
        delete s_manager;
        s_manager = nullptr;
    }
    void SetUp() override {
        if (!s_manager->installed()) {
            GTEST_SKIP() << "Xvfb or openbox is not installed";
        }
        ASSERT_FALSE(s_manager->display().empty()) << "openbox did not start on its X server";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "xdotool is not available";
        }
        ::setenv("DISPLAY", s_manager->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        m_app = std::make_unique<ui::TApplication>(g_argc, g_argv);
    }
    void TearDown() override { m_app.reset(); }

    // The window's outer geometry once the manager has framed it and the program has served
    // what followed; nothing when it was not framed within the bound.
    static std::optional<QRect> framed(QWidget& window) {
        const auto id = static_cast<xcb_window_t>(window.winId());
        if (!QTest::qWaitFor([&] { return s_manager->outerGeometry(id).has_value(); }, kBound) ||
            !settle()) {
            return std::nullopt;
        }
        return s_manager->outerGeometry(id);
    }

    // Returns once the program has served its events and the manager has acted on the
    // program's requests; whether the manager answered within the bound.
    [[nodiscard]] static bool settle() {
        QCoreApplication::processEvents();
        const bool synced = s_manager->sync(ui::qtXConnection());
        QCoreApplication::processEvents();
        return synced;
    }

    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    static WindowManager* s_manager;
    std::unique_ptr<ui::TApplication> m_app;
};

WindowManager* UnderWindowManager::s_manager = nullptr;

// The main window as the program makes it.
class MainWindow : public ui::TForm {
  public:
    MainWindow() {
        setCaption("Tavelin");
        setOuterSize(190, 101);
        button.setCaption("Executar processo");
        button.setBounds(10, 20, 151, 29);
    }
    ui::TButton button{this};
};

TEST_F(UnderWindowManager, TheWindowIsMappedAtItsOuterSizeInTheMiddleOfTheScreen) {
    MainWindow form;
    const auto id = static_cast<xcb_window_t>(form.winId());
    form.show();
    // The client area Qt mapped the window with, before the manager's frame came: the outer
    // size less that frame, so that the window is never seen at another size.
    const QSize mappedClient = form.size();
    const std::optional<QRect> outer = framed(form);
    ASSERT_TRUE(outer.has_value()) << "the window manager did not frame the window";
    const std::vector<std::uint32_t> extents =
        s_manager->property(id, s_manager->atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    ASSERT_EQ(extents.size(), 4u);
    EXPECT_GT(extents[2], 0u) << "openbox draws a title bar";
    EXPECT_EQ(mappedClient, QSize(190 - static_cast<int>(extents[0] + extents[1]),
                                  101 - static_cast<int>(extents[2] + extents[3])));
    EXPECT_EQ(outer->size(), QSize(190, 101));
    EXPECT_TRUE(centredOn(*outer, screenArea())) << testing::PrintToString(*outer);
    EXPECT_EQ(form.frameGeometry(), *outer) << "Qt sees the frame the manager drew";
}

TEST_F(UnderWindowManager, TheWindowStaysWhereTheOperatorDragsItFromTheFirstDrag) {
    MainWindow form;
    form.show();
    const std::optional<QRect> before = framed(form);
    ASSERT_TRUE(before.has_value()) << "the window manager did not frame the window";
    const auto id = static_cast<xcb_window_t>(form.winId());

    // A drag by the title bar, in steps, as a hand moves the mouse.
    const int top = static_cast<int>(
        s_manager->property(id, s_manager->atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL)[2]);
    xdotool({"mousemove", std::to_string(before->x() + 60), std::to_string(before->y() + top / 2),
             "mousedown", "1"});
    for (int step = 0; step < 10; ++step) {
        xdotool({"mousemove_relative", "--", "-8", "-6"});
    }
    xdotool({"mouseup", "1"});
    const QRect expected = before->translated(-80, -60);
    std::optional<QRect> after;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return (after = s_manager->outerGeometry(id)) == expected &&
                   form.pos() == expected.topLeft();
        },
        kBound))
        << "the drag did not reach the window";
    // Whatever the program does about the move has been done once it has served it.
    ASSERT_TRUE(settle());
    after = s_manager->outerGeometry(id);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, expected);
    EXPECT_EQ(form.frameGeometry(), expected);
}

TEST_F(UnderWindowManager, AMessageBoxIsCentredWithItsFrame) {
    const std::unique_ptr<QMessageBox> box =
        ui::makeErrorBox("Tavelin", "Tabela Cad_Clientes em uso por outro programa.");
    box->show();
    const std::optional<QRect> outer = framed(*box);
    ASSERT_TRUE(outer.has_value()) << "the window manager did not frame the box";
    EXPECT_TRUE(centredOn(*outer, screenArea())) << testing::PrintToString(*outer);
    EXPECT_EQ(box->frameGeometry(), *outer);
}

}  // namespace
