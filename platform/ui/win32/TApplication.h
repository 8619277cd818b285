#pragma once
// The application object on Win32: the application title, the application-wide cursor, the
// windows it owns, the message loop and the general error report. One exists at a time;
// application() reaches it.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/TScreen.h"
#include "platform/ui/win32/TForm.h"

namespace ui {

class TApplication {
  public:
    // Takes the title from the executable's file name as Windows reports it
    // (GetModuleFileNameA; see applicationTitle). The arguments are not used: Windows keeps the
    // command line itself. Throws std::logic_error when another TApplication exists.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The application title, Windows-1252: the caption of the error box and message dialog.
    const std::string& title() const { return m_title; }

    TScreen& screen() { return m_screen; }

    // Creates a window of type T, owned by the application until it ends, and stores it in
    // `reference` before running its creation handler (TForm::doCreate), so the handler may
    // use the reference; an exception of the handler is reported and creation goes on. The
    // first window created is the main window. `reference` is reset when the window is
    // destroyed.
    template <class T>
    void createForm(T*& reference) {
        static_assert(std::is_base_of_v<TForm, T>, "createForm makes windows (TForm)");
        auto form = std::make_unique<T>();
        T* created = form.get();
        reference = created;
        adoptForm(std::move(form), [&reference] { reference = nullptr; });
        created->doCreate();
    }

    TForm* mainForm() const { return m_mainForm; }

    // Shows the main window and runs the message loop until the main window is closed; returns
    // the exit code (0).
    int run();

    // The general error report: a modal box with the stop icon and one OK button, captioned
    // with the title, showing the error's message (Windows-1252) with the full-stop rule of
    // errorReportText. While it is open the mouse shows the default cursor. Goes through
    // dialogPresenter().
    void handleException(const std::exception& error);

    // Called when an event handler has returned: a close request that a modal box of the
    // handler held back takes effect now (TForm::closeIfHeldBack).
    void handlerDone();

  private:
    struct OwnedForm {
        std::unique_ptr<TForm> form;
        std::function<void()> resetReference;
    };
    void adoptForm(std::unique_ptr<TForm> form, std::function<void()> resetReference);

    std::string m_title;
    TScreen m_screen;
    std::vector<OwnedForm> m_forms;
    TForm* m_mainForm = nullptr;
};

// The running application; throws std::logic_error when there is none.
TApplication& application();

}  // namespace ui
