#include "platform/os/LocalTime.h"

#include <windows.h>

namespace os {

// GetLocalTime cannot fail.
LocalTime localNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace os
