#include "platform/ui/win32/MessageBoxPresenter.h"

#include <windows.h>

namespace ui {

namespace {

// Modal to the whole program: owned by its active window when it has one, and with
// MB_TASKMODAL every window of the thread is disabled while the box is open.
void showBox(const std::string& caption, const std::string& text, UINT icon) {
    MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL | icon);
}

}  // namespace

void MessageBoxPresenter::showError(const std::string& caption, const std::string& text) {
    showBox(caption, text, MB_ICONSTOP);
}

void MessageBoxPresenter::showMessage(const std::string& caption, const std::string& text) {
    showBox(caption, text, 0);
}

DialogPresenter& systemDialogPresenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}

}  // namespace ui
