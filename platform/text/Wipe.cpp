#include "platform/text/Wipe.h"

#include <string.h>

namespace text {

void wipe(std::string& secret) {
    explicit_bzero(secret.data(), secret.capacity());
    secret.clear();
}

}  // namespace text
