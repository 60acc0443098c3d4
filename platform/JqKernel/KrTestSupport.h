#pragma once
// Test support: cases that would disturb the running application (its
// drawing kit, registered classes, hooks or event loop), or whose premise
// the running application does not meet, run only in a folder's own test
// runner and are registered as skipped inside velmc's /ut run, with their
// reason as the case's description (the run lists the skipped cases and
// their reasons at its end).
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

// Decorator of such a case: skipped inside velmc for the reason given.
//   TEST_CASE("…" * KrRunnerOnly("the running program keeps its own …"))
struct KrRunnerOnly
{
    explicit constexpr KrRunnerOnly(const char* why) : reason(why) {}
    const char* reason;
    void fill(doctest::detail::TestCase& state) const
    {
        if (KrInsideApplication()) {
            state.m_skip = true;
            state.m_description = reason;
        }
    }
    void fill(doctest::detail::TestSuite& state) const
    {
        if (KrInsideApplication()) {
            state.m_skip = true;
            state.m_description = reason;
        }
    }
};

// Decorator of a case that only the running program can run (it needs
// what velmc's start-up made, or what velmc exports): skipped in a
// folder's runner for the reason given.
struct KrProgramOnly
{
    explicit constexpr KrProgramOnly(const char* why) : reason(why) {}
    const char* reason;
    void fill(doctest::detail::TestCase& state) const
    {
        if (!KrInsideApplication()) {
            state.m_skip = true;
            state.m_description = reason;
        }
    }
};

// The common reason.
inline const KrRunnerOnly kKrRunnerOnly{
    "it changes what the running program relies on (its drawing kit, registered classes, hooks or event loop)"};
