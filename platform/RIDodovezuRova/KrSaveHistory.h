#pragma once
// The command history of a closing drawing, kept in the drawing's log file.
#include "KrString.h"

class CKrDocument;

// While the host variable LOGFILEMODE is on, appends the document's command
// history text (with a line end) to the log file (made when missing). True
// when it was written; false, writing nothing, when the mode is off, the
// history is empty, the file name is empty or the file cannot be written.
bool SaveHistory(CKrDocument* document, const CKrString& logFile);
