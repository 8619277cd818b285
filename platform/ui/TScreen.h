#pragma once
// The application-wide cursor: one setting that, while it is anything but crDefault, replaces
// the mouse cursor over every window of the application.

namespace ui {

using TCursor = int;

constexpr TCursor crDefault = 0;      // each control shows its own cursor
constexpr TCursor crArrow = -2;       // the arrow
constexpr TCursor crHourGlass = -11;  // the busy cursor

class TScreen {
  public:
    TScreen() = default;
    ~TScreen();
    TScreen(const TScreen&) = delete;
    TScreen& operator=(const TScreen&) = delete;

    TCursor cursor() const { return m_cursor; }

    // Changes the cursor at once. crDefault gives every control its own cursor back; crArrow
    // and crHourGlass override it over all of the application's windows. Throws
    // std::invalid_argument for any other value.
    void setCursor(TCursor cursor);

    // Whether setCursor takes `cursor`.
    static bool isKnown(TCursor cursor);

  private:
    friend class DefaultCursorScope;
    // Whether the setting replaces every control's own cursor now: it is not crDefault and no
    // DefaultCursorScope is open.
    bool overrides() const { return m_suspended == 0 && m_cursor != crDefault; }
    // Makes the window system show what overrides() and cursor() ask for; each window back end
    // implements it, and the destructor, which takes any override of ours away.
    void apply();

    TCursor m_cursor = crDefault;
    int m_suspended = 0;       // open DefaultCursorScopes
    bool m_installed = false;  // whether an override of ours is in force in the window system
};

// The screen of the running application (see TApplication).
TScreen& screen();

// Sets the cursor to `during` for the life of the scope and to `after` when it ends, also when
// the scope is left by an exception (a busy cursor that must not outlive a failed task).
// Throws std::invalid_argument, before changing anything, when either value is unknown.
class ScopedCursor {
  public:
    ScopedCursor(TScreen& screen, TCursor during, TCursor after);
    ~ScopedCursor();
    ScopedCursor(const ScopedCursor&) = delete;
    ScopedCursor& operator=(const ScopedCursor&) = delete;

  private:
    TScreen& m_screen;
    TCursor m_after;
};

// While a scope lives the mouse shows the default cursor whatever the setting; the setting is
// in force again when the last scope ends. Modal dialogs open under one, so that an operator
// answering them is not shown the busy cursor. Changing the setting meanwhile is allowed and
// takes effect when the scope ends.
class DefaultCursorScope {
  public:
    explicit DefaultCursorScope(TScreen& screen);
    ~DefaultCursorScope();
    DefaultCursorScope(const DefaultCursorScope&) = delete;
    DefaultCursorScope& operator=(const DefaultCursorScope&) = delete;

  private:
    TScreen& m_screen;
};

}  // namespace ui
