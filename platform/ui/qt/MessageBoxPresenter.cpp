#include "platform/ui/qt/MessageBoxPresenter.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "platform/ui/qt/AnsiText.h"
#include "platform/ui/qt/WindowFrame.h"

namespace ui {

namespace {

// A message box placed in the middle of the primary screen, whatever window is active, the
// window manager's frame included. Its size is only final once QMessageBox has laid it out in
// its own show event, so it is placed there, before the window is mapped.
class CentredMessageBox : public QMessageBox {
  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QMargins frame = requestFrameExtents(*this).value_or(QMargins());
            centreInFrame(*this, size() + sizeOf(frame), frame, screen->availableGeometry());
        }
    }
};

std::unique_ptr<QMessageBox> makeBox(QMessageBox::Icon icon, const QString& caption,
                                     const QString& text) {
    auto box = std::make_unique<CentredMessageBox>();
    box->setIcon(icon);
    box->setWindowTitle(caption);
    box->setText(text);
    box->setTextFormat(Qt::PlainText);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

}  // namespace

std::unique_ptr<QMessageBox> makeErrorBox(const QString& caption, const QString& text) {
    return makeBox(QMessageBox::Critical, caption, text);
}

std::unique_ptr<QMessageBox> makeMessageBox(const QString& caption, const QString& text) {
    return makeBox(QMessageBox::NoIcon, caption, text);
}

void MessageBoxPresenter::showError(const std::string& caption, const std::string& text) {
    makeErrorBox(fromAnsi(caption), fromAnsi(text))->exec();
}

void MessageBoxPresenter::showMessage(const std::string& caption, const std::string& text) {
    makeMessageBox(fromAnsi(caption), fromAnsi(text))->exec();
}

DialogPresenter& systemDialogPresenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}

}  // namespace ui
