#include "platform/ui/win32/TApplication.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "platform/ui/ApplicationTitle.h"
#include "platform/ui/DialogPresenter.h"
#include "platform/ui/ErrorText.h"
#include "platform/ui/win32/TButton.h"

namespace ui {

namespace {

TApplication* g_application = nullptr;

// The executable's path with "/" between folders, as applicationTitle takes it ("\" cannot
// occur in a Windows file name, so nothing else changes).
std::string executablePath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Enter on a focused button of ours clicks it, as Space does; a plain window (not a dialog)
// does not do this by itself.
bool clickFocusedButtonOnEnter(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) {
        return false;
    }
    TButton* button = TButton::fromHandle(GetFocus());
    if (button == nullptr) {
        return false;
    }
    button->click();
    return true;
}

}  // namespace

TApplication::TApplication(int& /*argc*/, char** /*argv*/) {
    if (g_application != nullptr) {
        throw std::logic_error("An application object exists already");
    }
    m_title = applicationTitle(executablePath());
    g_application = this;
}

TApplication::~TApplication() {
    // Windows go first, newest first.
    while (!m_forms.empty()) {
        OwnedForm owned = std::move(m_forms.back());
        m_forms.pop_back();
        owned.form.reset();
        owned.resetReference();
    }
    m_mainForm = nullptr;
    g_application = nullptr;
}

void TApplication::adoptForm(std::unique_ptr<TForm> form, std::function<void()> resetReference) {
    if (m_mainForm == nullptr) {
        m_mainForm = form.get();
        m_mainForm->setOnDestroyed([] { PostQuitMessage(0); });
    }
    m_forms.push_back({std::move(form), std::move(resetReference)});
}

int TApplication::run() {
    if (m_mainForm == nullptr || !m_mainForm->exists()) {
        return 0;
    }
    m_mainForm->show();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (clickFocusedButtonOnEnter(message)) {
            continue;
        }
        const HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (root != nullptr && IsDialogMessageA(root, &message)) {
            continue;  // Tab between controls, Space on a button
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

void TApplication::handlerDone() {
    for (const OwnedForm& owned : m_forms) {
        owned.form->closeIfHeldBack();
    }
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
