// The general error report and the plain message dialog: through the seam, and the real
// message boxes behind it.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "platform/ui/ShowMessage.h"
#include "platform/ui/qt/AnsiText.h"
#include "platform/ui/qt/MessageBoxPresenter.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using uitest::RecordedDialog;
using uitest::UiTest;

using DialogTest = UiTest;

TEST_F(DialogTest, TitleComesFromTheExecutableFileName) {
    EXPECT_EQ(app.title(),
              "ui_tests");  // this test program is named ui_tests: first character kept
}

TEST_F(DialogTest, ErrorReportIsOneErrorBoxCaptionedWithTheTitle) {
    app.handleException(std::runtime_error("Table does not exist"));
    ASSERT_EQ(presenter.dialogs.size(), 1u);
    EXPECT_EQ(presenter.dialogs[0].kind, RecordedDialog::Kind::Error);
    EXPECT_EQ(presenter.dialogs[0].caption, "ui_tests");
    EXPECT_EQ(presenter.dialogs[0].text, "Table does not exist.");
}

TEST_F(DialogTest, ErrorTextIsConvertedFromWindows1252AfterTheFullStopRule) {
    app.handleException(std::runtime_error("Senha inv\xE1lida: \xE3"));
    ASSERT_EQ(presenter.dialogs.size(), 1u);
    EXPECT_EQ(presenter.dialogs[0].text, QString::fromUtf8("Senha inválida: ã."));
}

TEST_F(DialogTest, ShowMessageIsAPlainMessageCaptionedWithTheTitle) {
    ui::ShowMessage("Processo realizado com sucesso");
    ASSERT_EQ(presenter.dialogs.size(), 1u);
    EXPECT_EQ(presenter.dialogs[0].kind, RecordedDialog::Kind::Message);
    EXPECT_EQ(presenter.dialogs[0].caption, ui::fromAnsi(app.title()));
    EXPECT_EQ(presenter.dialogs[0].text, "Processo realizado com sucesso");  // no full stop
}

TEST_F(DialogTest, ShowMessageConvertsWindows1252) {
    ui::ShowMessage(
        "Opera\xE7\xE3o conclu\xED"
        "da");
    ASSERT_EQ(presenter.dialogs.size(), 1u);
    EXPECT_EQ(presenter.dialogs[0].text, QString::fromUtf8("Operação concluída"));
}

TEST_F(DialogTest, ErrorBoxHasTheStopIconAndOnlyOk) {
    const auto box = ui::makeErrorBox("Tavelin", QString::fromUtf8("Conexão recusada."));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->windowTitle(), "Tavelin");
    EXPECT_EQ(box->text(), QString::fromUtf8("Conexão recusada."));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
}

TEST_F(DialogTest, MessageBoxHasNoIconAndOkAnswersEnterAndEsc) {
    const auto box = ui::makeMessageBox("Tavelin", "Processo realizado com sucesso");
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->windowTitle(), "Tavelin");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);  // a message is never read as markup
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Ok));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Ok));
}

// The real boxes, answered with a key as an operator would. Should the key not answer the
// box, the box stays open and the test never ends: ctest's timeout reports it.
class RealDialogTest : public UiTest, public ::testing::WithParamInterface<Qt::Key> {
  protected:
    void answerNextDialogWith(Qt::Key key) {
        QTimer::singleShot(0, [this, key] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            m_shown = dialog->isVisible();
            m_centre = dialog->frameGeometry().center();
            QTest::keyClick(dialog, key);
        });
    }

    bool m_shown = false;
    QPoint m_centre;
};

TEST_P(RealDialogTest, MessageDialogIsCentredAndAnsweredByKey) {
    ui::MessageBoxPresenter real;
    answerNextDialogWith(GetParam());
    real.showMessage("Tavelin", "Processo realizado com sucesso");
    EXPECT_TRUE(m_shown);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((m_centre - screenCentre).manhattanLength(), 2);
}

TEST_P(RealDialogTest, ErrorBoxIsAnsweredByKey) {
    ui::MessageBoxPresenter real;
    answerNextDialogWith(GetParam());
    real.showError("Tavelin", "Falhou.");
    EXPECT_TRUE(m_shown);
}

INSTANTIATE_TEST_SUITE_P(Keys, RealDialogTest,
                         ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape));

}  // namespace
