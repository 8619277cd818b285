#pragma once
// The one seam every dialog of the program goes through: the general error report's box and
// the plain message dialog. The window back end's presenter shows real modal message boxes; a
// test installs its own presenter, which answers at once and needs no display.

#include <string>

namespace ui {

// Captions and texts are Windows-1252, as everywhere in the program; a presenter converts them
// for the screen.
class DialogPresenter {
  public:
    virtual ~DialogPresenter() = default;

    // The general error report's box: stop icon, one OK button; returns once it is answered.
    virtual void showError(const std::string& caption, const std::string& text) = 0;

    // The plain message dialog: no icon, word-wrapped text, one OK button that answers both
    // Enter and Esc; returns once it is answered.
    virtual void showMessage(const std::string& caption, const std::string& text) = 0;
};

// The window back end's presenter: real application-modal message boxes.
DialogPresenter& systemDialogPresenter();

// The presenter in use: the one installed last, else systemDialogPresenter().
DialogPresenter& dialogPresenter();

// Installs `presenter` until the scope ends, then puts the previous one back. The presenter
// must outlive the scope.
class ScopedDialogPresenter {
  public:
    explicit ScopedDialogPresenter(DialogPresenter& presenter);
    ~ScopedDialogPresenter();
    ScopedDialogPresenter(const ScopedDialogPresenter&) = delete;
    ScopedDialogPresenter& operator=(const ScopedDialogPresenter&) = delete;

  private:
    DialogPresenter* m_previous;
};

}  // namespace ui
