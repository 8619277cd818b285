// The application-wide cursor on Qt: one entry of ours on Qt's override-cursor stack.

#include <QCursor>
#include <QGuiApplication>

#include "platform/ui/TScreen.h"

namespace ui {

TScreen::~TScreen() {
    if (m_installed && QGuiApplication::instance() != nullptr) {
        QGuiApplication::restoreOverrideCursor();
    }
}

// Keeps exactly one entry of ours on Qt's override-cursor stack while an override is wanted,
// and none otherwise.
void TScreen::apply() {
    if (QGuiApplication::instance() == nullptr) {
        return;
    }
    if (!overrides()) {
        if (m_installed) {
            QGuiApplication::restoreOverrideCursor();
            m_installed = false;
        }
        return;
    }
    const QCursor wanted(m_cursor == crHourGlass ? Qt::WaitCursor : Qt::ArrowCursor);
    if (m_installed) {
        QGuiApplication::changeOverrideCursor(wanted);
    } else {
        QGuiApplication::setOverrideCursor(wanted);
        m_installed = true;
    }
}

}  // namespace ui
