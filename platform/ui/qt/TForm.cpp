#include "platform/ui/qt/TForm.h"

#include <QScreen>

#include "platform/ui/qt/AnsiText.h"
#include "platform/ui/qt/FormFont.h"
#include "platform/ui/qt/WindowFrame.h"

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
    // Once shown, the frame is the one the window system reports; before, it is asked for at
    // the first show.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    fitInFrame(QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom()));
}

void TForm::doCreate() {
    invokeHandler(m_onCreate, this);
}

void TForm::fitInFrame(const QMargins& frame) {
    if (m_outerSize.isValid()) {
        resize(m_outerSize - sizeOf(frame));
    }
}

void TForm::centreOnScreen(const QMargins& frame) {
    if (const QScreen* screen = this->screen()) {
        centreInFrame(*this, m_outerSize.isValid() ? m_outerSize : size() + sizeOf(frame), frame,
                      screen->availableGeometry());
    }
}

// The first show happens before the window is mapped: the frame the window manager will draw is
// asked for now, so that the window is mapped at its outer size and in the middle of the
// screen. A manager that does not answer the request reports its frame once it has framed the
// window (nativeEvent); the window is fitted and centred then, once.
void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        const std::optional<QMargins> frame = requestFrameExtents(*this);
        m_frameAwaited = !frame.has_value();
        centreOnScreen(frame.value_or(QMargins()));
        if (focusWidget() == nullptr) {
            focusNextChild();
        }
    }
}

bool TForm::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    QMargins frame;
    if (m_frameAwaited && eventType == "xcb_generic_event_t" &&
        frameExtentsChanged(*this, message, frame)) {
        m_frameAwaited = false;
        centreOnScreen(frame);
    }
    return QWidget::nativeEvent(eventType, message, result);
}

}  // namespace ui
