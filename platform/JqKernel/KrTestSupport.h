#pragma once
// Test support: cases that would disturb the running application (its
// drawing kit, registered classes, hooks or event loop) run only in a
// folder's own test runner and are registered as skipped inside velmc's
// /ut run.
#include <cstring>
#include <doctest/doctest.h>
#include <unistd.h>

// Whether this process is velmc itself.
inline bool KrInsideApplication()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash ? slash + 1 : path, "velmc") == 0;
}

// Decorator of such cases.
inline const auto kKrRunnerOnly = doctest::skip(KrInsideApplication());
