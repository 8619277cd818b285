#pragma once
// A push button with a caption, a pixel position and a click handler. A mouse click, Space, or
// Enter while it has the focus clicks it.

#include <QPushButton>
#include <string>

#include "platform/ui/Event.h"

namespace ui {

class TButton : public QPushButton, public TObject {
  public:
    explicit TButton(QWidget* parent);

    // The caption, Windows-1252; "&" marks the accelerator key, as in any Qt button.
    const std::string& caption() const { return m_caption; }
    void setCaption(const std::string& caption);

    // Position in the parent's client area and size, in pixels.
    void setBounds(int left, int top, int width, int height);

    // Run on every click with this button as the sender, through the general error report.
    void setOnClick(NotifyHandler handler) { m_onClick = std::move(handler); }

  private:
    std::string m_caption;
    NotifyHandler m_onClick;
};

}  // namespace ui
