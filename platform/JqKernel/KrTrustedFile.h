#pragma once
// Machine-wide files that change what every user of the machine gets (the
// profile overrides, customization overlays) are read only when no other
// user can have written them: the file and its folder (behind a link, the
// link's folder and the file's) belong to root or to the user running the
// program, and none can be written by its group or by others. Qt Core and
// POSIX only.
#include <QIODevice>
#include <QString>

class QFile;

namespace KrTrustedFile {

// Opens the file (its name set) in `mode` when it may be trusted. The
// checks are made on the opened file, so that a file put in its place after
// the check is never read. False, the file closed and the reason in `why`,
// when it cannot be opened or may not be trusted.
bool OpenMachineFile(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly, QString* why = nullptr);

} // namespace KrTrustedFile
