#pragma once
// What the Win32 window tests share: an application object per test and a dialog presenter
// that records each dialog and answers it at once, noting the cursor the operator would have
// seen meanwhile.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/ui/DialogPresenter.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TScreen.h"

namespace uitest {

struct RecordedDialog {
    enum class Kind { Error, Message };
    Kind kind;
    std::string caption;
    std::string text;
    ui::TCursor cursorSetting;  // the application-wide setting meanwhile
    HCURSOR shownCursor;        // the cursor Windows showed meanwhile
};

class RecordingPresenter : public ui::DialogPresenter {
  public:
    void showError(const std::string& caption, const std::string& text) override {
        record(RecordedDialog::Kind::Error, caption, text);
    }
    void showMessage(const std::string& caption, const std::string& text) override {
        record(RecordedDialog::Kind::Message, caption, text);
    }

    std::vector<RecordedDialog> dialogs;

  private:
    void record(RecordedDialog::Kind kind, const std::string& caption, const std::string& text) {
        dialogs.push_back({kind, caption, text, ui::screen().cursor(), GetCursor()});
    }
};

inline HCURSOR systemCursor(LPCSTR name) {
    return LoadCursorA(nullptr, name);
}

inline int g_argc = 1;
inline char g_programName[] = "ui_win32_tests";
inline char* g_argv[] = {g_programName, nullptr};

// The title of this test program, from its file name ui_win32_tests.exe.
inline const std::string kTitle = "ui_win32_tests";

// A fresh application object for every test, with the recording presenter installed.
class UiTest : public ::testing::Test {
  protected:
    ui::TApplication app{g_argc, g_argv};
    RecordingPresenter presenter;
    ui::ScopedDialogPresenter presenterScope{presenter};
};

}  // namespace uitest
