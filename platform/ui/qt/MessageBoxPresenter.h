#pragma once
// The dialogs on Qt: application-modal QMessageBoxes centred on the screen.

#include <QString>
#include <memory>

#include "platform/ui/DialogPresenter.h"

class QMessageBox;

namespace ui {

class MessageBoxPresenter : public DialogPresenter {
  public:
    void showError(const std::string& caption, const std::string& text) override;
    void showMessage(const std::string& caption, const std::string& text) override;
};

// The boxes MessageBoxPresenter shows, built but not yet shown.
std::unique_ptr<QMessageBox> makeErrorBox(const QString& caption, const QString& text);
std::unique_ptr<QMessageBox> makeMessageBox(const QString& caption, const QString& text);

}  // namespace ui
