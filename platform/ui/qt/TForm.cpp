#include "platform/ui/qt/TForm.h"

#include <QScreen>

#include "platform/ui/qt/AnsiText.h"
#include "platform/ui/qt/FormFont.h"

namespace ui {

TForm::TForm(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFont(formFont());
}

void TForm::setCaption(const std::string& caption) {
    m_caption = caption;
    setWindowTitle(fromAnsi(caption));
}

void TForm::setOuterSize(int width, int height) {
    m_outerSize = QSize(width, height);
    fitToOuterSize();
}

void TForm::doCreate() {
    invokeHandler(m_onCreate, this);
}

QSize TForm::frameExtent() const {
    return frameGeometry().size() - geometry().size();
}

void TForm::fitToOuterSize() {
    if (m_outerSize.isValid()) {
        resize(m_outerSize - frameExtent());
    }
}

void TForm::centreOnScreen() {
    if (const QScreen* screen = this->screen()) {
        QRect frame(QPoint(), m_outerSize.isValid() ? m_outerSize : frameGeometry().size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());  // a top-level window's position is that of its frame
    }
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        centreOnScreen();
        if (focusWidget() == nullptr) {
            focusNextChild();
        }
    }
}

// A window manager reports the frame only after the window is mapped, moving the window into
// it; the first time that happens the client area is fitted to the outer size and the window
// centred again.
void TForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_shownOnce && !m_frameSeen && !frameExtent().isNull()) {
        m_frameSeen = true;
        fitToOuterSize();
        centreOnScreen();
    }
}

}  // namespace ui
