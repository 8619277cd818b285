#pragma once
// The local date and time of day, as the system's time zone gives it.

namespace os {

struct LocalTime {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Now, in local time. Throws std::runtime_error when the system cannot tell.
LocalTime localNow();

}  // namespace os
