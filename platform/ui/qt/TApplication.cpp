// The application object on Qt 6 Widgets.

#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include "platform/ui/ApplicationTitle.h"
#include "platform/ui/qt/AnsiText.h"
#include "platform/ui/qt/DeferredClose.h"
#include "platform/ui/qt/FormFont.h"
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

}  // namespace ui
