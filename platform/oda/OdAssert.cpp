/*
 * Keeps one process-wide callback in an atomic pointer, so it can be swapped while other threads
 * report failures.
 */
#include "OdAssert.h"
#include <QtGlobal>
#include <atomic>

namespace {
std::atomic<OdAssertFunc> g_assertFunc{nullptr};
}

OdAssertFunc odSetAssertFunc(OdAssertFunc func)
{
    return g_assertFunc.exchange(func);
}

OdAssertFunc odGetAssertFunc()
{
    return g_assertFunc.load();
}

void odAssertFailed(const char* expression, const char* fileName, int line)
{
    // Loaded once, so a concurrent reset cannot turn the call into a null call.
    if (OdAssertFunc func = g_assertFunc.load())
        func(expression, fileName, line);
    else
        qWarning("Assertion failed: %s at %s:%d", expression ? expression : "", fileName ? fileName : "", line);
}
