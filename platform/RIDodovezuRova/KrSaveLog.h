#pragma once
// The save log of the command library: one line per step of a drawing
// save or read, each a record of the system log (vc_system_logfile.log).
// A test may take the lines instead.
#include "KrString.h"
#include <functional>

namespace KrSaveLog {
void Write(const CKrString& line);
// Takes every line written from now on (an empty function: back to the
// log). Returns the taker it replaces.
std::function<void(const CKrString&)> SetSink(std::function<void(const CKrString&)> sink);
} // namespace KrSaveLog
