#pragma once
// File-system steps the program's own files share on this platform.
#include <QString>

class QByteArray;

// Writes the bytes to `temporary` (no text-mode conversion: "\n" line
// ends), flushes and syncs it to the disk, then renames it over `target` in
// one step: the target is never deleted first, so it holds either its old
// or its complete new content. The target's folder is made when missing.
// False on any failure, with the reason in `error`; the target is then
// untouched and the temporary file removed.
bool KrWriteFileReplacing(const QByteArray& bytes, const QString& target, const QString& temporary,
                          QString* error = nullptr);

// File names are case-sensitive here, while files that Windows-made data
// names may differ in letter case. The path itself when it exists;
// otherwise the existing path whose every part equals the given one
// ignoring case (where a folder holds several such names, the first in
// name order), which is logged; empty when there is none.
QString KrFindPathIgnoringCase(const QString& path);
