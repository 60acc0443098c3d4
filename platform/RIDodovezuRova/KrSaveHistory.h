#pragma once
// The command history of a drawing, kept in the drawing's log file.
#include "KrString.h"
#include <QString>

class CKrDocument;

// While the host variable LOGFILEMODE is on, appends one finished line of
// the document's command window (plain text, a line end added) to the log
// file (made when missing), so that every line is on disk once it is
// shown. True when it was written; false, writing nothing, when the mode is
// off, the file name is empty or the file cannot be written.
bool AppendHistoryLog(CKrDocument* document, const QString& line, const CKrString& logFile);

// While the host variable LOGFILEMODE is on, appends the document's command
// history text (with a line end) to the log file (made when missing) as the
// document closes, unless its lines went to the log one by one
// (AppendHistoryLog): then nothing more is written. True when the history
// is in the file; false, writing nothing, when the mode is off, the history
// is empty, the file name is empty or the file cannot be written.
bool SaveHistory(CKrDocument* document, const CKrString& logFile);
