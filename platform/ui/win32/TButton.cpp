#include "platform/ui/win32/TButton.h"

#include <stdexcept>
#include <string>

#include "platform/ui/win32/MonitorDpi.h"
#include "platform/ui/win32/WindowFailure.h"

namespace ui {

namespace {

// The window property that ties a BUTTON control to its TButton.
constexpr const char* kOwnerProperty = "Tavelin.TButton";

}  // namespace

TButton::TButton(TForm* parent) {
    m_handle =
        CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                        0, 0, parent->handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
    if (m_handle == nullptr) {
        throw std::runtime_error(windowFailure("o bot\xE3o da janela do Tavelin"));
    }
    SetPropA(m_handle, kOwnerProperty, this);
    SendMessageA(m_handle, WM_SETFONT, SendMessageA(parent->handle(), WM_GETFONT, 0, 0), FALSE);
}

// A destroyed window's handle value may be reused, so the property must still name this object
// before the control is destroyed.
TButton::~TButton() {
    // The control is gone already when the operator closed its window.
    if (IsWindow(m_handle) && GetPropA(m_handle, kOwnerProperty) == this) {
        RemovePropA(m_handle, kOwnerProperty);
        DestroyWindow(m_handle);
    }
}

void TButton::setCaption(const std::string& caption) {
    m_caption = caption;
    SetWindowTextA(m_handle, caption.c_str());
}

void TButton::setBounds(int left, int top, int width, int height) {
    m_bounds = RECT{left, top, left + width, top + height};
    fitToDpi(dpiOfWindow(GetParent(m_handle)));
}

void TButton::fitToDpi(UINT dpi) {
    // Width and height are scaled themselves, not taken from scaled edges, so a size does not vary
    // with position: 80 wide becomes 120 at 144 dpi.
    SetWindowPos(m_handle, nullptr, scaleToDpi(m_bounds.left, dpi), scaleToDpi(m_bounds.top, dpi),
                 scaleToDpi(m_bounds.right - m_bounds.left, dpi),
                 scaleToDpi(m_bounds.bottom - m_bounds.top, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(m_handle, WM_SETFONT, SendMessageA(GetParent(m_handle), WM_GETFONT, 0, 0), TRUE);
}

void TButton::click() {
    invokeHandler(m_onClick, this);
}

TButton* TButton::fromHandle(HWND control) {
    return control != nullptr ? static_cast<TButton*>(GetPropA(control, kOwnerProperty)) : nullptr;
}

}  // namespace ui
