// Windows and buttons on Qt, beyond what both back ends share (../WindowTest.cpp): layout in
// pixels, the colour and the font, Return and Enter on the focused button, the application's
// ownership of its windows and the event loop.

#include <QFile>
#include <QFontInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "platform/ui/TButton.h"
#include "platform/ui/TForm.h"
#include "platform/ui/qt/FormFont.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using uitest::UiTest;

class QtWindowTest : public UiTest {
  protected:
    QtWindowTest() {
        form.setCaption("Janela \xE0 prova");
        form.setOuterSize(190, 101);
        button.setCaption("Executar processo");
        button.setBounds(10, 20, 151, 29);
        button.setOnClick([this](ui::TObject* sender) { senders.push_back(sender); });
    }

    void showForm() {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    ui::TForm form;
    ui::TButton button{&form};
    std::vector<ui::TObject*> senders;
};

TEST_F(QtWindowTest, OuterSizeAndButtonGeometryInPixels) {
    showForm();
    // The offscreen platform draws no frame, so the client area takes the outer size.
    EXPECT_EQ(form.frameGeometry().size(), QSize(190, 101));
    EXPECT_EQ(form.outerSize(), QSize(190, 101));
    EXPECT_EQ(button.geometry(), QRect(10, 20, 151, 29));
}

TEST_F(QtWindowTest, CentredOnTheScreenWhenFirstShown) {
    showForm();
    const QRect screen = form.screen()->availableGeometry();
    const QPoint expected(screen.x() + (screen.width() - 190) / 2,
                          screen.y() + (screen.height() - 101) / 2);
    EXPECT_EQ(form.frameGeometry().topLeft(), expected);
}

TEST_F(QtWindowTest, ButtonFaceColourAndFormFont) {
    EXPECT_EQ(form.backgroundRole(), QPalette::Button);
    EXPECT_TRUE(form.autoFillBackground());
    EXPECT_EQ(button.font(), form.font());  // the button takes the window's font
    EXPECT_EQ(form.font(), ui::formFont());
}

TEST_F(QtWindowTest, FormFontIsWinesMsSansSerifWhenInstalled) {
    if (QStandardPaths::locate(QStandardPaths::GenericDataLocation, "wine/fonts/ms_sans_serif.ttf")
            .isEmpty()) {
        GTEST_SKIP() << "Wine's MS Sans Serif (fonts-wine) is not installed";
    }
    const QFontInfo info(form.font());
    EXPECT_EQ(info.family(), "MS Sans Serif");
    EXPECT_TRUE(info.exactMatch());                     // its 8-point strike, not a scaled one
    EXPECT_EQ(QFontMetrics(form.font()).height(), 13);  // text height as designed
}

TEST_F(QtWindowTest, EnterAndReturnClickTheFocusedButton) {
    showForm();
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::keyClick(&button, Qt::Key_Enter);
    EXPECT_EQ(senders.size(), 2u);
}

// A window whose creation handler fails, as when the database cannot be reached.
class FailingForm : public ui::TForm {
  public:
    FailingForm() {
        setOnCreate([this](ui::TObject* sender) {
            createSender = sender;
            referenceDuringCreate = s_reference;
            throw std::runtime_error("Banco indispon\xEDvel");
        });
    }
    ui::TObject* createSender = nullptr;
    FailingForm* referenceDuringCreate = nullptr;
    static inline FailingForm* s_reference = nullptr;
};

using ApplicationTest = UiTest;

TEST_F(ApplicationTest, CreationErrorIsReportedOnceAndTheWindowStillRuns) {
    app.createForm(FailingForm::s_reference);
    FailingForm* form = FailingForm::s_reference;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->referenceDuringCreate, form);  // the reference is set before the handler
    EXPECT_EQ(form->createSender, static_cast<ui::TObject*>(form));
    EXPECT_EQ(app.mainForm(), form);
    ASSERT_EQ(presenter.dialogs.size(), 1u);
    EXPECT_EQ(presenter.dialogs[0].text, QString::fromUtf8("Banco indisponível."));

    bool visibleInLoop = false;
    QTimer::singleShot(0, [&] {
        visibleInLoop = form->isVisible();
        form->close();  // closing the last window ends the loop
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(visibleInLoop);
    EXPECT_EQ(presenter.dialogs.size(), 1u);
}

TEST_F(ApplicationTest, FirstWindowIsTheMainOne) {
    ui::TForm* first = nullptr;
    ui::TForm* second = nullptr;
    app.createForm(first);
    app.createForm(second);
    EXPECT_EQ(app.mainForm(), first);
    EXPECT_NE(second, first);
}

TEST(ApplicationLifetimeTest, WindowsAndTheirReferencesGoWithTheApplication) {
    ui::TForm* form = nullptr;
    {
        ui::TApplication app(uitest::g_argc, uitest::g_argv);
        app.createForm(form);
        EXPECT_NE(form, nullptr);
        EXPECT_EQ(&ui::application(), &app);
    }
    EXPECT_EQ(form, nullptr);
    EXPECT_THROW(ui::application(), std::logic_error);
}

}  // namespace
