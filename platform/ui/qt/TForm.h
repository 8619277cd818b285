#pragma once
// A top-level window of the program, laid out in fixed pixels: caption, outer size, the
// button-face colour and the form font, centred on the screen when first shown.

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

    // The outer size: the frame included. While the frame is not known (before the window is
    // first shown, or on a platform without frames, such as the offscreen one) the client area
    // takes the whole size; once the window system reports its frame the client area shrinks
    // by it, so that the frame keeps the outer size. Sizes are pixels and never scaled.
    QSize outerSize() const { return m_outerSize; }
    void setOuterSize(int width, int height);

    // The handler of the window's creation event, run by doCreate().
    void setOnCreate(NotifyHandler handler) { m_onCreate = std::move(handler); }
    // Runs the creation handler with this window as the sender, through the general error
    // report: an exception is reported once and the window stays usable.
    void doCreate();

  protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    QSize frameExtent() const;
    void fitToOuterSize();
    void centreOnScreen();

    std::string m_caption;
    QSize m_outerSize;
    bool m_shownOnce = false;
    bool m_frameSeen = false;
    NotifyHandler m_onCreate;
};

}  // namespace ui
