/*
 * Cuts the name to the 15 bytes pthread_setname_np accepts on Linux; the zeroed array keeps it
 * terminated.
 */
#include "platform/thread_name.h"

#include <pthread.h>

#include <cstring>

namespace velmora::platform {

void SetCurrentThreadName(const char* name) {
    char cut[16] = {};
    std::strncpy(cut, name, sizeof cut - 1);
    pthread_setname_np(pthread_self(), cut);
}

}  // namespace velmora::platform
