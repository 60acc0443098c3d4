#pragma once
// Kernel-internal helpers shared by its source files and tests.
#include "KrString.h"
#include <QHash>

namespace KrInternal {
inline const char* const kSystemLogChannel = "vc-system-logfile";
inline const char* const kSystemLogFile = "vc_system_logfile.log";

// One record to the system log, naming the given source file and line.
void systemLog(const CKrString& function, const CKrString& message, const CKrString& source, int line);
#define KR_SYSTEM_LOG(function, message) \
    KrInternal::systemLog(CKrString(function), CKrString(message), CKrString(__FILE__), __LINE__)

// The group-less "name=value" lines of a debug settings file, names in lower
// case. Missing file: empty.
QHash<QString, QString> readDebugSettingsFile(const QString& path);
} // namespace KrInternal
