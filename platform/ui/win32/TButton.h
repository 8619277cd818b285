#pragma once
// A push button on Win32: the system's BUTTON control with a caption, a pixel position and a
// click handler. A mouse click, Space, or Enter while it has the focus clicks it.

#include <windows.h>

#include <string>

#include "platform/ui/Event.h"
#include "platform/ui/win32/TForm.h"

namespace ui {

class TButton : public TObject {
  public:
    // Creates the control on `parent`, in the form font, in the tab order after the controls
    // made before it.
    explicit TButton(TForm* parent);
    ~TButton();
    TButton(const TButton&) = delete;
    TButton& operator=(const TButton&) = delete;

    HWND handle() const { return m_handle; }

    // The caption, Windows-1252; "&" marks the accelerator key, as in any Win32 button.
    const std::string& caption() const { return m_caption; }
    void setCaption(const std::string& caption);

    // Position in the parent's client area and size, in pixels at 96 dpi: scaled to the
    // density of the parent's monitor (MonitorDpi.h).
    void setBounds(int left, int top, int width, int height);

    // Places the control for the density `dpi`, in its parent's font: what the parent does
    // when it comes to a monitor of another density.
    void fitToDpi(UINT dpi);

    // Run on every click with this button as the sender, through the general error report.
    void setOnClick(NotifyHandler handler) { m_onClick = std::move(handler); }

    // Runs the click handler: what the window does when the control reports BN_CLICKED.
    void click();

    // The TButton a control of ours belongs to, or nullptr for any other window.
    static TButton* fromHandle(HWND control);

  private:
    HWND m_handle = nullptr;
    std::string m_caption;
    RECT m_bounds{0, 0, 0, 0};  // as designed, at 96 dpi
    NotifyHandler m_onClick;
};

}  // namespace ui
