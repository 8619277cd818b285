#pragma once
// A task's progress on a window's taskbar button (ITaskbarList3): the green bar while the task
// runs, red when it failed, none otherwise. Where the shell offers no taskbar list (an older
// Windows, a bare Wine desktop) nothing is shown and nothing fails: the progress is a courtesy,
// never a condition of the task.

#include <windows.h>

#include <cstdint>

struct ITaskbarList3;

namespace ui {

class TaskbarProgress {
  public:
    TaskbarProgress() = default;
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // `done` of `total`; an unknown total (0) shows the bar that moves without a value.
    void showProgress(HWND window, std::int64_t done, std::int64_t total);
    // The bar, full and red: the task ended by an error.
    void showFailed(HWND window);
    // No bar.
    void clear(HWND window);

  private:
    // The shell's taskbar list, made the first time it is needed; nullptr when there is none.
    ITaskbarList3* taskbar();

    ITaskbarList3* m_taskbar = nullptr;
    bool m_tried = false;
    bool m_comStarted = false;
    bool m_shown = false;
};

}  // namespace ui
