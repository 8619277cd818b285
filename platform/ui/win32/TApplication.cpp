// The application object on the Win32 API: the thread's message loop, which ends when the main
// window is destroyed.

#include "platform/ui/TApplication.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/os/ExecutablePath.h"
#include "platform/text/FileNameText.h"
#include "platform/ui/ApplicationTitle.h"
#include "platform/ui/win32/TButton.h"
#include "platform/ui/win32/TaskbarProgress.h"

namespace ui {

namespace {

// The executable's path in Windows-1252 with "/" between folders, as applicationTitle takes it
// ("\" cannot occur in a Windows file name, so nothing else changes).
std::string executablePathWithSlashes() {
    std::string path = text::fileNameToCp1252(os::executablePath());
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

HWND handleOf(const TForm* form) {
    return form != nullptr ? form->handle() : nullptr;
}

}  // namespace

// Windows keeps the command line and the message queue itself; beneath lies only the taskbar
// button's progress of a busy task.
struct TApplication::Backend {
    TaskbarProgress taskbar;
};

void TApplication::BackendDeleter::operator()(Backend* backend) const {
    delete backend;
}

TApplication::TApplication(int& /*argc*/, char** /*argv*/) {
    checkNoOtherApplication();
    m_backend.reset(new Backend());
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
    m_mainForm->showAsStarted();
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
    m_backend->taskbar.clear(handleOf(m_mainForm));
    // A close request that a modal box or a busy task of the handler held back takes effect now
    // (TForm::closeIfHeldBack).
    for (const OwnedForm& owned : m_forms) {
        owned.form->closeIfHeldBack();
    }
}

void TApplication::beginBusyTask() {
    m_backend->taskbar.showProgress(handleOf(m_mainForm), 0, 0);
}

void TApplication::serveWindowSystem(std::int64_t done, std::int64_t total) {
    // Messages sent from other threads and programs (the system's "are you alive" WM_NULL among
    // them) are answered inside PeekMessage whatever its filter; of the queue only the repaints
    // are taken. Input and posted messages (a posted click, a close request) stay queued. The
    // bound keeps a window that never stops asking for repaints from holding the task.
    constexpr int kMostRepaints = 64;
    MSG message;
    for (int repaint = 0;
         repaint < kMostRepaints &&
         PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE);
         ++repaint) {
        DispatchMessageA(&message);
    }
    m_backend->taskbar.showProgress(handleOf(m_mainForm), done, total);
}

void TApplication::endBusyTask(bool failed) {
    // The keys and clicks given while the task ran, unread: were they left, the box that reports
    // the task's outcome would take them as its answer before anyone read it. Taken by their
    // message ranges: a PM_QS_INPUT filter leaves keyboard messages in the queue under Wine.
    constexpr std::pair<UINT, UINT> kInput[] = {{WM_KEYFIRST, WM_KEYLAST},
                                                {WM_MOUSEFIRST, WM_MOUSELAST},
                                                {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}};
    MSG message;
    for (const auto& [first, last] : kInput) {
        while (PeekMessageA(&message, nullptr, first, last, PM_REMOVE)) {
        }
    }
    if (failed) {
        m_backend->taskbar.showFailed(handleOf(m_mainForm));
    } else {
        m_backend->taskbar.clear(handleOf(m_mainForm));
    }
}

}  // namespace ui
