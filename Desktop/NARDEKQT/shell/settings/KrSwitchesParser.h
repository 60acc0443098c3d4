#pragma once
// Parsing of start-up switches for the rest of the program, e.g. those that
// a second instance hands over.
#include "KrStartupSwitches.h"
#include <QStringList>
#include <memory>

// The switches of an argument list; element 0, the program path, is skipped.
std::unique_ptr<CKrStartupSwitches> KrParseStartupSwitches(const QStringList& args);
// The switches of the process command line (decoded from the locale);
// argv[0], the program path, is skipped.
std::unique_ptr<CKrStartupSwitches> KrParseStartupSwitches(int argc, const char* const* argv);
