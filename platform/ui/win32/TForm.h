#pragma once
// A top-level window of the program on Win32, laid out in pixels at 96 dpi and scaled to the
// density of the monitor it stands on (MonitorDpi.h): caption, outer size, the button-face colour
// and the form font, centred on the work area when first shown.

#include <windows.h>

#include <string>

#include "platform/ui/Event.h"

namespace ui {

class TForm : public TObject {
  public:
    // Creates the window, hidden, so that controls can be placed on it at once.
    TForm();
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    HWND handle() const { return m_handle; }

    // The caption, Windows-1252.
    const std::string& caption() const { return m_caption; }
    void setCaption(const std::string& caption);

    // The outer size as designed: the frame included, as Win32 sizes a top-level window, in
    // pixels at 96 dpi. At another density the client area inside the 96-dpi frame is scaled
    // and the monitor's frame put around it, so that the controls keep their places in it.
    SIZE outerSize() const { return m_outerSize; }
    void setOuterSize(int width, int height);

    // The handler of the window's creation event, run by doCreate().
    void setOnCreate(NotifyHandler handler) { m_onCreate = std::move(handler); }
    // Runs the creation handler with this window as the sender, through the general error
    // report: an exception is reported once and the window stays usable.
    void doCreate();

    // Shows and activates the window; the first time it is centred on the work area of the
    // screen. The first control in the tab order gets the focus.
    void show();
    // Shows the window as the program was started to show its main window: minimised,
    // maximised or normal, as the shortcut or the `start` command asked (the application's
    // main window, once, in TApplication::run).
    void showAsStarted();

    // Whether the window still exists (the operator may have closed it).
    bool exists() const { return m_handle != nullptr; }

    // Closes the window if a close request was held back while a modal box of the program was
    // open (see WM_CLOSE in handleMessage) and no box is open any more.
    void closeIfHeldBack();

    // Called when the window is gone; the application ends its event loop on its main window's.
    void setOnDestroyed(std::function<void()> onDestroyed) {
        m_onDestroyed = std::move(onDestroyed);
    }

  private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void showAs(int command);
    void centreOnWorkArea();
    // Sizes the window for its monitor's density (see setOuterSize).
    void applyOuterSize();
    // The window came to a monitor of another density: `suggested` is where Windows puts it.
    void dpiChanged(UINT dpi, const RECT& suggested);

    HWND m_handle = nullptr;
    HFONT m_font = nullptr;           // the font its controls take (WM_SETFONT, WM_GETFONT)
    HWND m_focusedControl = nullptr;  // the control that had the focus last
    bool m_closeHeldBack = false;     // a close request waits for the end of a handler
    std::string m_caption;
    SIZE m_outerSize{0, 0};
    bool m_shownOnce = false;
    NotifyHandler m_onCreate;
    std::function<void()> m_onDestroyed;
};

}  // namespace ui
