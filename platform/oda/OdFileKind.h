#pragma once
// Files that are no regular files: a named pipe (FIFO), a device or a
// socket. Reading one waits for whoever is at its other end (an open of a
// pipe waits for a writer, a read for data that may never come), so the
// readers of files never take them: they refuse them at once, with a reason.
#include <QFile>
#include <QString>

// What kind of special file path names ("a named pipe (FIFO)", "a character
// device", "a block device", "a socket"); empty for a regular file, a
// folder, or a path that names nothing (the callers say those their own
// way). Symbolic links are followed. Never blocks.
QString odSpecialFileKind(const QString& path);

// The reason why the file at path is not read, as a sentence: "<path> is a
// named pipe (FIFO), not a regular file: nothing is read from it."; empty
// when odSpecialFileKind is.
QString odNotRegularFileText(const QString& path);

// Opens the file at path for reading (mode holds QIODevice::ReadOnly and
// may hold Text) without ever waiting: what is no regular file is refused
// once it is open, before a byte is read, and an open of a pipe does not
// wait for a writer. False, with the reason in why (when given), when the
// file cannot be opened or is no regular file. The device is opened from
// its descriptor: QFile::fileName is empty afterwards.
bool odOpenRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* why = nullptr);
