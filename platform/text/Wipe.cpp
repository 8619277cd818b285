#include "platform/text/Wipe.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <string.h>
#endif

namespace text {

void wipe(std::string& secret) {
#if defined(_WIN32)
    SecureZeroMemory(secret.data(), secret.capacity());
#else
    explicit_bzero(secret.data(), secret.capacity());
#endif
    secret.clear();
}

}  // namespace text
