#pragma once
// The customization lock: every load and save of the customization files by
// any running instance of the program is serialised by the lock file "lock"
// in the user data folder. Guards nest within the process: only the
// outermost one takes the file, the inner ones rely on it.
//
// The outermost guard waits for another instance at most kKrUIFilesLockWaitMs
// at a time; then the user is asked whether to wait again or to go on without
// the customization files (a save then writes nothing and reports failure).
// A lock file whose process is gone is stale and taken over.
#include "KrString.h"
#include <QString>
#include <functional>
#include <memory>

class QLockFile;

// How long the outermost guard waits for another instance at a time.
constexpr int kKrUIFilesLockWaitMs = 10000;

class CKrUIFilesLock
{
public:
    // The answer to "another instance holds the lock": true waits again.
    using RetryQuestion = std::function<bool(const QString& lockPath)>;

    // Takes the lock of the current profile's user data folder.
    CKrUIFilesLock();
    // Takes the lock file of the path (empty: none to take; the guard holds).
    explicit CKrUIFilesLock(const QString& lockPath);
    ~CKrUIFilesLock();
    CKrUIFilesLock(const CKrUIFilesLock&) = delete;
    CKrUIFilesLock& operator=(const CKrUIFilesLock&) = delete;

    // Whether the customization files may be used: the lock is this
    // process's (or there is no lock file to take).
    bool IsHeld() const { return m_held; }

    // "<user data folder>/lock", empty while no folder is known.
    static QString DefaultPath();
    // How many guards the process holds now.
    static int Depth();
    // The question asked after each wait (tests answer it; the default asks
    // the user with a message box, whose hook answers when one is set).
    static void SetRetryQuestion(RetryQuestion question);
    // The wait of one round (tests shorten it); back to the default with 0.
    static void SetWaitForTests(int milliseconds);

private:
    void Take(const QString& lockPath);

    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
    bool m_outermost = false;
};
