#include "platform/ui/qt/TButton.h"

#include "platform/ui/qt/AnsiText.h"

namespace ui {

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    // A Qt button outside a dialog ignores Enter; as the focused button it takes it here.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, [this] { invokeHandler(m_onClick, this); });
}

void TButton::setCaption(const std::string& caption) {
    m_caption = caption;
    setText(fromAnsi(caption));
}

void TButton::setBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
}

}  // namespace ui
