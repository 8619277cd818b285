// The application object on Qt 6 Widgets.

#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include "platform/ui/ApplicationTitle.h"
#include "platform/ui/qt/AnsiText.h"
#include "platform/ui/qt/DeferredClose.h"
#include "platform/ui/qt/FormFont.h"
#include "platform/ui/qt/InputDiscard.h"
#include "platform/ui/qt/MainIcon.h"

namespace ui {

namespace {

// The window layout is in pixels designed at 96 dpi; Qt 6 would otherwise scale it by the
// screen's device pixel ratio. Must be set before the Qt application starts.
void disableHighDpiScaling() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

}  // namespace

struct TApplication::Backend {
    Backend(int& argc, char** argv) : qtApplication(argc, argv) {}

    QApplication qtApplication;
    DeferredClose deferredClose;  // goes before the Qt application
    InputDiscard inputDiscard{deferredClose};
};

void TApplication::BackendDeleter::operator()(Backend* backend) const {
    delete backend;
}

TApplication::TApplication(int& argc, char** argv) {
    checkNoOtherApplication();
    disableHighDpiScaling();
    m_backend.reset(new Backend(argc, argv));
    m_title = applicationTitle(toAnsi(QCoreApplication::applicationFilePath()));
    registerFormFont();
    if (QFile::exists(kMainIconResource)) {
        QApplication::setWindowIcon(QIcon(kMainIconResource));
    }
    becomeTheApplication();
}

void TApplication::adoptMainForm(TForm& /*form*/) {
    // Qt ends the loop by itself when the last window closes.
}

int TApplication::run() {
    if (m_mainForm != nullptr) {
        m_mainForm->show();
    }
    return QApplication::exec();
}

void TApplication::handlerDone() {
    m_backend->deferredClose.closePending();
}

// Linux shows no task progress of a window; the window manager's liveness ping (_NET_WM_PING)
// and the repaints are served by Qt's event loop.
void TApplication::beginBusyTask() {}

void TApplication::serveWindowSystem(std::int64_t /*done*/, std::int64_t /*total*/) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TApplication::endBusyTask(bool /*failed*/) {
    m_backend->inputDiscard.discardQueuedInput();
}

}  // namespace ui
