#pragma once
// What the window tests share: an application object per test and a dialog presenter that
// records each dialog and answers it at once, noting the cursor the operator would have seen.

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DialogPresenter.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/qt/AnsiText.h"

namespace uitest {

struct RecordedDialog {
    enum class Kind { Error, Message };
    Kind kind;
    QString caption;
    QString text;
    ui::TCursor cursorSetting;                     // the application-wide setting meanwhile
    std::optional<Qt::CursorShape> shownOverride;  // the override the mouse showed meanwhile
};

class RecordingPresenter : public ui::DialogPresenter {
  public:
    void showError(const std::string& caption, const std::string& text) override {
        record(RecordedDialog::Kind::Error, ui::fromAnsi(caption), ui::fromAnsi(text));
    }
    void showMessage(const std::string& caption, const std::string& text) override {
        record(RecordedDialog::Kind::Message, ui::fromAnsi(caption), ui::fromAnsi(text));
    }

    std::vector<RecordedDialog> dialogs;

  private:
    void record(RecordedDialog::Kind kind, const QString& caption, const QString& text) {
        std::optional<Qt::CursorShape> shown;
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) {
            shown = cursor->shape();
        }
        dialogs.push_back({kind, caption, text, ui::screen().cursor(), shown});
    }
};

inline int g_argc = 1;
inline char g_programName[] = "tavelin-test";
inline char* g_argv[] = {g_programName, nullptr};

// A fresh application object for every test, with the recording presenter installed.
class UiTest : public ::testing::Test {
  protected:
    ui::TApplication app{g_argc, g_argv};
    RecordingPresenter presenter;
    ui::ScopedDialogPresenter presenterScope{presenter};

    std::optional<Qt::CursorShape> overrideShape() const {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor != nullptr ? std::optional(cursor->shape()) : std::nullopt;
    }
};

}  // namespace uitest
