// The dialogs on Qt, beyond what both back ends share (../DialogTest.cpp): the title, the boxes'
// make-up, and the message dialog centred on the screen.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "platform/ui/qt/MessageBoxPresenter.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using uitest::UiTest;

using QtDialogTest = UiTest;

TEST_F(QtDialogTest, TitleComesFromTheExecutableFileName) {
    EXPECT_EQ(app.title(),
              "ui_tests");  // this test program is named ui_tests: first character kept
}

TEST_F(QtDialogTest, ErrorBoxHasTheStopIconAndOnlyOk) {
    const auto box = ui::makeErrorBox("Tavelin", QString::fromUtf8("Conexão recusada."));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->windowTitle(), "Tavelin");
    EXPECT_EQ(box->text(), QString::fromUtf8("Conexão recusada."));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
}

TEST_F(QtDialogTest, MessageBoxHasNoIconAndOkAnswersEnterAndEsc) {
    const auto box = ui::makeMessageBox("Tavelin", "Processo realizado com sucesso");
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->windowTitle(), "Tavelin");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);  // a message is never read as markup
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Ok));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Ok));
}

TEST_F(QtDialogTest, MessageDialogIsCentredOnTheScreen) {
    ui::MessageBoxPresenter real;
    bool shown = false;
    QPoint centre;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        shown = dialog->isVisible();
        centre = dialog->frameGeometry().center();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    real.showMessage("Tavelin", "Processo realizado com sucesso");
    EXPECT_TRUE(shown);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);
}

}  // namespace
