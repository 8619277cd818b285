#pragma once
// The dialogs on Win32: the system's message box, modal to the application's windows.

#include "platform/ui/DialogPresenter.h"

namespace ui {

// The error box has the stop icon (MB_ICONSTOP), the plain message none; both have one OK
// button, which Enter and Esc answer. Texts go to MessageBoxA as they are: the program's
// Windows-1252 is the ANSI code page of the Windows it is made for.
class MessageBoxPresenter : public DialogPresenter {
  public:
    void showError(const std::string& caption, const std::string& text) override;
    void showMessage(const std::string& caption, const std::string& text) override;
};

}  // namespace ui
