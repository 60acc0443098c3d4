#pragma once
// The kit's assertion callback. Without one, failed kit assertions are
// written to the Qt message log.
using OdAssertFunc = void (*)(const char* expression, const char* fileName, int line);

// Installs the callback (null restores the default) and answers the previous one.
OdAssertFunc odSetAssertFunc(OdAssertFunc func);
OdAssertFunc odGetAssertFunc();
// Reports a failed assertion through the callback.
void odAssertFailed(const char* expression, const char* fileName, int line);
