#pragma once
// A dialog presenter for the tests that share one body over both back ends: it answers each
// dialog at once, noting what it showed, the cursor setting meanwhile and the cursor shown
// meanwhile (LiveWindowSystem.h).

#include <string>
#include <vector>

#include "platform/ui/DialogPresenter.h"
#include "platform/ui/TScreen.h"
#include "tests/platform/ui/LiveWindowSystem.h"

namespace uitest {

class DialogRecorder : public ui::DialogPresenter {
  public:
    struct Dialog {
        bool error;
        std::string caption;  // Windows-1252, as the program gave them
        std::string text;
        ui::TCursor cursorSetting;
        live::Cursor shownCursor;
    };

    void showError(const std::string& caption, const std::string& text) override {
        record(true, caption, text);
    }
    void showMessage(const std::string& caption, const std::string& text) override {
        record(false, caption, text);
    }

    std::vector<Dialog> dialogs;

  private:
    void record(bool error, const std::string& caption, const std::string& text) {
        dialogs.push_back({error, caption, text, ui::screen().cursor(), live::shownCursor()});
    }
};

}  // namespace uitest
