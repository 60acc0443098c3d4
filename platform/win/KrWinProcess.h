#pragma once
// Process facilities of the Windows original in their Linux form.
#include <QString>
#include <QStringList>

namespace KrWin {
// The process's own command line as wide (UTF-16) arguments, program path
// first: the Linux form of CommandLineToArgvW(GetCommandLineW()). Read from
// /proc/self/cmdline (UTF-8); empty when it cannot be read.
QStringList CommandLineToArgvW();

// setenv/unsetenv; an empty value keeps the variable, set to "".
void SetEnvironmentVariable(const QString& name, const QString& value);

// A file that this process keeps for itself while the hold lives (the Linux
// form of a file kept open without sharing): every process, this one
// included, sees it as held through IsFileHeld, and the system lets go of
// it when the process ends, however it ends. The file is not changed.
class FileHold
{
public:
    FileHold() = default;
    // Holds the file when it exists and no one else holds it.
    explicit FileHold(const QString& path);
    ~FileHold() { release(); }
    FileHold(FileHold&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileHold& operator=(FileHold&& other) noexcept;
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    bool isHeld() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
};

// Whether a running process (this one too) holds the file by a FileHold.
// False for a file that does not exist or that nobody holds.
bool IsFileHeld(const QString& path);
} // namespace KrWin
