#pragma once
// A top-level window of the program, laid out in fixed pixels: caption, outer size, the
// button-face colour and the form font, centred on the screen when first shown.

#include <QMargins>
#include <QSize>
#include <QWidget>
#include <string>

#include "platform/ui/Event.h"

namespace ui {

class TForm : public QWidget, public TObject {
  public:
    explicit TForm(QWidget* parent = nullptr);

    // The caption, Windows-1252.
    const std::string& caption() const { return m_caption; }
    void setCaption(const std::string& caption);

    // The outer size: the frame included. At the first show the client area is the outer size
    // less the frame the window manager draws (none without a manager, or on a platform
    // without frames, such as the offscreen one); the window is centred on the screen then, and
    // from then on goes where the operator drags it. Sizes are pixels and never scaled.
    QSize outerSize() const { return m_outerSize; }
    void setOuterSize(int width, int height);

    // The handler of the window's creation event, run by doCreate().
    void setOnCreate(NotifyHandler handler) { m_onCreate = std::move(handler); }
    // Runs the creation handler with this window as the sender, through the general error
    // report: an exception is reported once and the window stays usable.
    void doCreate();

  protected:
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void fitInFrame(const QMargins& frame);
    void centreOnScreen(const QMargins& frame);

    std::string m_caption;
    QSize m_outerSize;
    bool m_shownOnce = false;
    bool m_frameAwaited = false;  // the window manager's frame is to come after the first show
    NotifyHandler m_onCreate;
};

}  // namespace ui
