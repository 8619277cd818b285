#include "platform/ui/qt/TApplication.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <stdexcept>

#include "platform/ui/ApplicationTitle.h"
#include "platform/ui/qt/DeferredClose.h"
#include "platform/ui/DialogPresenter.h"
#include "platform/ui/ErrorText.h"
#include "platform/ui/qt/AnsiText.h"
#include "platform/ui/qt/FormFont.h"

namespace ui {

namespace {

TApplication* g_application = nullptr;

// The window layout is in pixels designed at 96 dpi; Qt 6 would otherwise scale it by the
// screen's device pixel ratio. Must be set before the Qt application starts.
void disableHighDpiScaling() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

std::unique_ptr<QApplication> startQt(int& argc, char** argv) {
    if (g_application != nullptr) {
        throw std::logic_error("An application object exists already");
    }
    disableHighDpiScaling();
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : m_qtApplication(startQt(argc, argv)),
      m_deferredClose(std::make_unique<DeferredClose>()),
      m_title(applicationTitle(toAnsi(QCoreApplication::applicationFilePath()))) {
    registerFormFont();
    if (QFile::exists(kMainIconResource)) {
        QApplication::setWindowIcon(QIcon(kMainIconResource));
    }
    g_application = this;
}

TApplication::~TApplication() {
    // Windows go first, newest first, while the Qt application still exists.
    while (!m_forms.empty()) {
        OwnedForm owned = std::move(m_forms.back());
        m_forms.pop_back();
        owned.form.reset();
        owned.resetReference();
    }
    m_mainForm = nullptr;
    m_deferredClose.reset();
    g_application = nullptr;
}

void TApplication::adoptForm(std::unique_ptr<TForm> form, std::function<void()> resetReference) {
    if (m_mainForm == nullptr) {
        m_mainForm = form.get();
    }
    m_forms.push_back({std::move(form), std::move(resetReference)});
}

int TApplication::run() {
    if (m_mainForm != nullptr) {
        m_mainForm->show();
    }
    return QApplication::exec();
}

void TApplication::handlerDone() {
    m_deferredClose->closePending();
}

void TApplication::handleException(const std::exception& error) {
    const DefaultCursorScope defaultCursor(m_screen);
    dialogPresenter().showError(m_title, errorReportText(error.what()));
}

TApplication& application() {
    if (g_application == nullptr) {
        throw std::logic_error("No application object is running");
    }
    return *g_application;
}

TScreen& screen() {
    return application().screen();
}

}  // namespace ui
