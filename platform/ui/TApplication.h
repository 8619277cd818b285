#pragma once
// The application object: the application title, the application-wide cursor, the windows it
// owns, the event loop and the general error report. One exists at a time; application()
// reaches it.
//
// The class is the same on every platform; what lies beneath it (the Qt application on Linux,
// the Win32 message loop on Windows) is the window back end's `Backend`, and the members marked
// "back end" below are written once per back end (qt/TApplication.cpp, win32/TApplication.cpp).

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/TForm.h"
#include "platform/ui/TScreen.h"

namespace ui {

class TApplication {
  public:
    // Back end. Starts the platform's application (on Qt: sizes in device pixels, no scaling
    // for the screen's resolution, the form font registered) and takes the title from the
    // executable's file name (see applicationTitle). `argc` and `argv` must outlive the object.
    // Throws std::logic_error when another TApplication exists.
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

    // Back end. Shows the main window and runs the event loop until the main window is closed;
    // returns the exit code (0).
    int run();

    // The general error report: a modal box with the stop icon and one OK button, captioned
    // with the title, showing the error's message (Windows-1252) with the full-stop rule of
    // errorReportText. While it is open the mouse shows the default cursor. Goes through
    // dialogPresenter().
    void handleException(const std::exception& error);

    // Back end. Called when an event handler has returned: a close request that a modal dialog
    // or a busy task of the handler held back takes effect now, and a failed task's progress
    // leaves the platform's progress display.
    void handlerDone();

    // Whether a BusyTask is open; no event handler runs meanwhile (invokeHandler).
    bool busy() const { return m_busyTasks > 0; }

  private:
    friend class BusyTask;
    // Back end. A busy task starts: its progress shows where the platform shows one.
    void beginBusyTask();
    // Back end. Between a busy task's steps: serves what the window system asks that is not
    // input (repaints, liveness pings, the system's own messages) and shows the progress,
    // `done` of `total` (0: unknown). Keyboard and mouse input and a close request stay queued.
    void serveWindowSystem(std::int64_t done, std::int64_t total);
    // Back end. A busy task ends: the keyboard and mouse input given meanwhile is thrown away; a
    // close request given meanwhile waits for handlerDone. `failed`: the task ended by an error,
    // which the progress display shows until handlerDone.
    void endBusyTask(bool failed);

    struct Backend;
    struct BackendDeleter {
        void operator()(Backend* backend) const;  // back end
    };
    struct OwnedForm {
        std::unique_ptr<TForm> form;
        std::function<void()> resetReference;
    };

    // Throws std::logic_error when another application object exists.
    static void checkNoOtherApplication();
    // Makes this object the one application() returns; the last step of a constructor.
    void becomeTheApplication();

    // Back end: the main window's first adoption may tie the loop's end to it.
    void adoptMainForm(TForm& form);
    void adoptForm(std::unique_ptr<TForm> form, std::function<void()> resetReference);

    std::unique_ptr<Backend, BackendDeleter> m_backend;
    std::string m_title;
    TScreen m_screen;
    std::vector<OwnedForm> m_forms;
    TForm* m_mainForm = nullptr;
    int m_busyTasks = 0;
};

// The running application; throws std::logic_error when there is none.
TApplication& application();

}  // namespace ui
