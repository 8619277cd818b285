// The application object on the Win32 API: the thread's message loop, which ends when the main
// window is destroyed.

#include "platform/ui/TApplication.h"

#include <windows.h>

#include <algorithm>

#include "platform/os/ExecutablePath.h"
#include "platform/ui/ApplicationTitle.h"
#include "platform/ui/win32/TButton.h"

namespace ui {

namespace {

// The executable's path with "/" between folders, as applicationTitle takes it ("\" cannot
// occur in a Windows file name, so nothing else changes).
std::string executablePathWithSlashes() {
    std::string path = os::executablePath();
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

// Windows keeps the command line and the message queue itself: nothing lies beneath.
struct TApplication::Backend {};

void TApplication::BackendDeleter::operator()(Backend* backend) const {
    delete backend;
}

TApplication::TApplication(int& /*argc*/, char** /*argv*/) {
    checkNoOtherApplication();
    m_title = applicationTitle(executablePathWithSlashes());
    becomeTheApplication();
}

void TApplication::adoptMainForm(TForm& form) {
    form.setOnDestroyed([] { PostQuitMessage(0); });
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
    // A close request that a modal box of the handler held back takes effect now
    // (TForm::closeIfHeldBack).
    for (const OwnedForm& owned : m_forms) {
        owned.form->closeIfHeldBack();
    }
}

}  // namespace ui
