/*
 * Drives the progress bar of a window's taskbar button through a shell COM object made on first
 * use. Showing progress or failure obtains that object and marks a bar as shown; clearing acts
 * only after such a mark. COM is started on the thread that first asks, so the object should be
 * used and destroyed there.
 */
#include "platform/ui/win32/TaskbarProgress.h"

#include <objbase.h>
#include <shobjidl.h>

namespace ui {

// The interface is released before COM is shut down, as its server may be unloaded by then.
TaskbarProgress::~TaskbarProgress() {
    if (m_taskbar != nullptr) {
        m_taskbar->Release();
    }
    if (m_comStarted) {
        CoUninitialize();
    }
}

ITaskbarList3* TaskbarProgress::taskbar() {
    if (m_tried) {
        return m_taskbar;
    }
    m_tried = true;
    // The taskbar list is a COM object of the shell; this thread joins a single-threaded
    // apartment for it, unless the thread is in one already.
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE, for a thread already in such an apartment, is a success too and needs its own
    // CoUninitialize; a thread in another mode fails here and must not be uninitialised.
    m_comStarted = SUCCEEDED(started);
    ITaskbarList3* list = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, reinterpret_cast<void**>(&list)))) {
        if (SUCCEEDED(list->HrInit())) {
            m_taskbar = list;
        } else {
            list->Release();
        }
    }
    return m_taskbar;
}

void TaskbarProgress::showProgress(HWND window, std::int64_t done, std::int64_t total) {
    if (ITaskbarList3* list = taskbar(); list != nullptr && window != nullptr) {
        m_shown = true;
        if (total > 0) {
            list->SetProgressState(window, TBPF_NORMAL);
            list->SetProgressValue(window, static_cast<ULONGLONG>(done),
                                   static_cast<ULONGLONG>(total));
        } else {
            list->SetProgressState(window, TBPF_INDETERMINATE);
        }
    }
}

void TaskbarProgress::showFailed(HWND window) {
    if (ITaskbarList3* list = taskbar(); list != nullptr && window != nullptr) {
        m_shown = true;
        list->SetProgressState(window, TBPF_ERROR);
        list->SetProgressValue(window, 1, 1);
    }
}

void TaskbarProgress::clear(HWND window) {
    if (m_shown && m_taskbar != nullptr && window != nullptr) {
        m_shown = false;
        m_taskbar->SetProgressState(window, TBPF_NOPROGRESS);
    }
}

}  // namespace ui
