// The C interface's operations on files and folders: remove, copy or
// append, rename, size and modification time, folder test and listing,
// the parts of a path and unused temporary names.
//
// Files to read are found along the program's file search; files to remove
// or rename are taken as named (a relative name against the current
// folder), so a bare name never reaches a support file. Relative targets
// go into the base folder (LASTOPENFOLDER, else the first drawings folder).
#include "KrAPIRecords.h"
#include "KrAPISystemAccess.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "KrUserFolders.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>

namespace krapifileops_detail {

// The temporary names' counter, shared by every interface object.
int g_tempCounter = 1;

// Used inside a call's argument list, the temporary string lives until that whole call has ended,
// so the pointer from c_str() stays valid for the wide form.
std::wstring FileWide(const char* text) { return KrAPIText(text).toStdWString(); }

// Tries LASTOPENFOLDER first and then only the first drawings folder. The answer is empty when
// neither is there, and callers must allow for that.
QString BaseFolder()
{
    QString base;
    if (CKrHostAppServices* host = KrAPISystem::HostServices())
        base = QString(host->getLASTOPENFOLDER());
    if (base.isEmpty())
        if (CKrProfile* profile = KrAPISystem::CurrentProfile())
            if (CKrSystemFiles* files = profile->GetSystemFiles()) {
                const KrPathList drawings = files->GetDrawingsPaths();
                if (!drawings.empty())
                    base = drawings.front();
            }
    return base;
}

// A relative target joined to the base folder with one separator.
QString CompleteTarget(const QString& target)
{
    // With the base "/work", "sub/plan.dwg" becomes "/work/sub/plan.dwg". An absolute target keeps
    // its folder, and without a base a relative one stays relative and so counts from the current
    // folder.
    if (QFileInfo(target).isRelative()) {
        const QString base = BaseFolder();
        if (!base.isEmpty())
            return QDir::toNativeSeparators(QDir(base).filePath(target));
    }
    return QDir::toNativeSeparators(target);
}

// A name to remove or rename: as given, relative to the current folder.
QString LocalFile(const QString& name)
{
    return QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath());
}

// The answer of a text result: 5100 when it fitted the buffer, else -5001
// (the buffer then holds the text cut to fit).
int TextResult(const QString& text, wchar_t* buffer, int size)
{
    // At least one character is needed for the terminating zero.
    if (!buffer || size < 1)
        return -5001;
    return KrAPICopyToBuffer(text, buffer, size) ? 5100 : -5001;
}

// The narrow form of a text result: the wide operation into a wide buffer
// of the caller's size, then its narrow form, cut to fit.
template <typename Wide>
int NarrowText(char* buffer, int size, Wide wide)
{
    // Must come before the string below is made: a negative size converted to size_t would ask for
    // an enormous length.
    if (!buffer || size < 1)
        return -5001;
    std::wstring text(std::size_t(size), L'\0');
    int result = wide(&text[0], size);
    // A text can fit the wide buffer and still be too long in narrow form, so 5100 from the wide
    // operation is lowered to -5001 here. If that operation wrote nothing, the zeroed text makes
    // the caller's buffer an empty string.
    if (!KrAPICopyToBuffer(KrAPIText(text.c_str()), buffer, size))
        result = -5001;
    return result;
}

// Backslashes are turned into "/" on Windows only; elsewhere they are ordinary characters of a
// file name. A path that ends in "/" gives an empty name.
QString FileNameOf(const QString& path)
{
    return QFileInfo(QDir::fromNativeSeparators(path)).fileName();
}

// The file name up to its first "."; "." and the part after its last "."
// (empty without a ".").
QString BaseNameOf(const QString& path)
{
    // "plan.v2.dwg" gives "plan", and a name that begins with "." gives an empty text.
    return FileNameOf(path).section(QLatin1Char('.'), 0, 0);
}
QString SuffixOf(const QString& path)
{
    const QString name = FileNameOf(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot stays with the suffix: "plan.v2.dwg" gives ".dwg", so the middle ".v2" is in neither
    // part.
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace krapifileops_detail

using namespace krapifileops_detail;

// As in the other narrow forms with this pattern, null stays null, so the wide form's own test
// decides about it.
int CHvtWrapper::RemoveFileA(const char* file) { return RemoveFileW(file ? FileWide(file).c_str() : nullptr); }

int CHvtWrapper::RemoveFileW(const wchar_t* file)
{
    ResetErrno();
    if (!file || !*file)
        return -5001;
    const QString path = LocalFile(KrAPIText(file));
    const QFileInfo info(path);
    // Folders are refused just like missing files; only a file in the place named is removed.
    if (!info.exists() || info.isDir())
        return -5001;
    return QFile::remove(path) ? 5100 : -5001;
}

int CHvtWrapper::CopyOrAppendFileA(const char* source, const char* target, int append, int* size)
{
    return CopyOrAppendFileW(source ? FileWide(source).c_str() : nullptr, target ? FileWide(target).c_str() : nullptr, append,
                             size);
}

// The source is looked up by the file search, while a relative target goes into the base folder,
// so the same bare name can mean two different places.
int CHvtWrapper::CopyOrAppendFileW(const wchar_t* source, const wchar_t* target, int append, int* size)
{
    ResetErrno();
    if (!source || !target)
        return -5001;
    const QString from = KrAPISystem::FindFile(KrAPIText(source));
    if (from.isEmpty())
        return -5001;
    const QString to = CompleteTarget(KrAPIText(target));
    if (append) {
        QFile in(from);
        QFile out(to);
        // The source is opened first, so the target is neither created nor opened when the source
        // cannot be read.
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Append))
            return -5001;
        const QByteArray bytes = in.readAll();
        // readAll returns no status of its own, hence the look at in.error(). The flush brings out
        // a failed write here, where it can still be answered with -5001.
        if (in.error() != QFileDevice::NoError || out.write(bytes) != bytes.size() || !out.flush())
            return -5001;
        // Gives the bytes added, not the target's new length: 100 bytes appended to a file of 900
        // report 100. The plain copy below reports the size of the whole target.
        if (size)
            *size = int(bytes.size());
        return 5100;
    }
    // QFile::copy does not overwrite, so an existing target gives -5001 and stays as it was.
    if (!QFile::copy(from, to))
        return -5001;
    if (size)
        *size = int(QFileInfo(to).size());
    return 5100;
}

int CHvtWrapper::RenameFileA(const char* source, const char* target)
{
    return RenameFileW(source ? FileWide(source).c_str() : nullptr, target ? FileWide(target).c_str() : nullptr);
}

// The source counts from the current folder and a relative target from the base folder, so
// renaming "a.dwg" to "b.dwg" can also move the file.
int CHvtWrapper::RenameFileW(const wchar_t* source, const wchar_t* target)
{
    ResetErrno();
    if (!source || !target || !*source || !*target)
        return -5001;
    const QString from = LocalFile(KrAPIText(source));
    if (!QFileInfo::exists(from))
        return -5001;
    const QString to = CompleteTarget(KrAPIText(target));
    // An existing target is refused, so no file is replaced by a rename.
    if (QFileInfo::exists(to))
        return -5001;
    return QFile::rename(from, to) ? 5100 : -5001;
}

int CHvtWrapper::GetFileByteSizeA(const char* file, int* size) { return GetFileByteSizeW(file ? FileWide(file).c_str() : nullptr, size); }

int CHvtWrapper::GetFileByteSizeW(const wchar_t* file, int* size)
{
    ResetErrno();
    if (!file || !size)
        return -5001;
    const QString found = KrAPISystem::FindFile(KrAPIText(file));
    const QFileInfo info(found);
    // For a folder or a file not found the size is set to 0 along with the failure; with null
    // arguments nothing is written.
    if (found.isEmpty() || !info.isFile()) {
        *size = 0;
        return -5001;
    }
    *size = int(info.size());
    return 5100;
}

int CHvtWrapper::GetFileModifiedTimeA(const char* file, int* year, int* month, int* dayOfWeek, int* day, int* hour,
                                      int* minute, int* second, int* millisecond)
{
    return GetFileModifiedTimeW(file ? FileWide(file).c_str() : nullptr, year, month, dayOfWeek, day, hour, minute, second,
                                millisecond);
}

// Every output pointer may be null and is then skipped. Nothing is written unless the file was
// found, and a folder is accepted too.
int CHvtWrapper::GetFileModifiedTimeW(const wchar_t* file, int* year, int* month, int* dayOfWeek, int* day, int* hour,
                                      int* minute, int* second, int* millisecond)
{
    ResetErrno();
    if (!file)
        return -5001;
    const QString found = KrAPISystem::FindFile(KrAPIText(file));
    const QFileInfo info(found);
    if (found.isEmpty() || !info.exists())
        return -5001;
    const QDateTime when = info.lastModified().toLocalTime();
    const QDate date = when.date();
    const QTime time = when.time();
    // Qt counts the days from Monday as 1 to Sunday as 7; the remainder by 7 turns Sunday into 0
    // and leaves Monday to Saturday at 1 to 6.
    const std::pair<int*, int> parts[] = {
        {year, date.year()}, {month, date.month()},   {dayOfWeek, date.dayOfWeek() % 7}, {day, date.day()},
        {hour, time.hour()}, {minute, time.minute()}, {second, time.second()},         {millisecond, time.msec()},
    };
    for (const auto& part : parts)
        if (part.first)
            *part.first = part.second;
    return 5100;
}

int CHvtWrapper::IsDirectoryA(const char* path) { return IsDirectoryW(path ? FileWide(path).c_str() : nullptr); }

// The path goes through the file search first, and -5001 stands both for not found and for
// something that is not a folder.
int CHvtWrapper::IsDirectoryW(const wchar_t* path)
{
    ResetErrno();
    if (!path)
        return -5001;
    const QString found = KrAPISystem::FindFile(KrAPIText(path));
    return !found.isEmpty() && QFileInfo(found).isDir() ? 5100 : -5001;
}

int CHvtWrapper::ListDirectoryA(const char* folder, const char* pattern, int mode, hvt_resbufA** list)
{
    // Calling the wide form with a null list resets the error number and gives its -5001, so both
    // forms refuse alike.
    if (!list)
        return ListDirectoryW(nullptr, nullptr, mode, nullptr);
    hvt_resbufW* wide = nullptr;
    const int result = ListDirectoryW(folder ? FileWide(folder).c_str() : nullptr, pattern ? FileWide(pattern).c_str() : nullptr,
                                      mode, &wide);
    *list = wide ? ConvertChainToA(wide, 0) : nullptr;
    // The wide chain is only a step on the way and is released here; the caller gets the narrow
    // one.
    KrAPIReleaseW(wide);
    return result;
}

int CHvtWrapper::ListDirectoryW(const wchar_t* folder, const wchar_t* pattern, int mode, hvt_resbufW** list)
{
    ResetErrno();
    if (!list)
        return -5001;
    *list = nullptr;
    // A null folder means the current one, and a null pattern below means every name.
    const QDir dir(folder ? KrAPIText(folder) : QDir::currentPath());
    const QString filter = pattern ? KrAPIText(pattern) : QStringLiteral("*");
    // Symbolic links are left out. "." and ".." are not excluded, so a listing of folders with "*"
    // has them too.
    QDir::Filters filters = QDir::Hidden | QDir::System | QDir::NoSymLinks;
    switch (mode) {
    case -1: filters |= QDir::Dirs; break;
    case 0: filters |= QDir::Dirs | QDir::Files; break;
    case 1: filters |= QDir::Files; break;
    // Any other mode counts as success with an empty list, since the list was set to null above.
    default: return 5100;
    }
    hvt_resbufW* names = nullptr;
    // The entries are bare names without the folder, in no set order.
    for (const QString& name : dir.entryList(QStringList{filter}, filters, QDir::Unsorted)) {
        wchar_t* copy = KrAPINewStringW(name);
        hvt_valueW value{};
        value.rstring = copy;
        // A failed allocation is treated like a failed append. The copy is freed right after in
        // either case, so no path out of the loop leaves it behind.
        const int appended = copy ? KrAPIAppendW(&names, 5005, 5005, value) : -1;
        KrAPIFree(copy);
        if (appended != 0) {
            // The part built so far is given up and the caller's list stays null, so a caller
            // never gets half a listing.
            KrAPIReleaseW(names);
            return -5000;
        }
    }
    *list = names;
    return 5100;
}

int CHvtWrapper::GetPathDirectoryA(const char* path, char* buffer, int size)
{
    if (!path)
        return GetPathDirectoryW(nullptr, nullptr, size);
    // NarrowText supplies the wide buffer and its size, and the lambda only adds the path.
    return NarrowText(buffer, size, [&](wchar_t* wide, int n) { return GetPathDirectoryW(FileWide(path).c_str(), wide, n); });
}

int CHvtWrapper::GetPathDirectoryW(const wchar_t* path, wchar_t* buffer, int size)
{
    ResetErrno();
    if (!path)
        return -5001;
    // Works on the text alone, so the path need not exist: "C:/work/plan.dwg" gives "C:/work" and
    // a bare "plan.dwg" gives ".".
    const QString folder = QFileInfo(QDir::fromNativeSeparators(KrAPIText(path))).path();
    return TextResult(QDir::toNativeSeparators(folder), buffer, size);
}

int CHvtWrapper::GetPathBaseNameA(const char* path, char* buffer, int size)
{
    if (!path)
        return GetPathBaseNameW(nullptr, nullptr, size);
    return NarrowText(buffer, size, [&](wchar_t* wide, int n) { return GetPathBaseNameW(FileWide(path).c_str(), wide, n); });
}

int CHvtWrapper::GetPathBaseNameW(const wchar_t* path, wchar_t* buffer, int size)
{
    ResetErrno();
    if (!path)
        return -5001;
    return TextResult(BaseNameOf(KrAPIText(path)), buffer, size);
}

int CHvtWrapper::GetPathExtensionA(const char* path, char* buffer, int size)
{
    if (!path)
        return GetPathExtensionW(nullptr, nullptr, size);
    return NarrowText(buffer, size, [&](wchar_t* wide, int n) { return GetPathExtensionW(FileWide(path).c_str(), wide, n); });
}

int CHvtWrapper::GetPathExtensionW(const wchar_t* path, wchar_t* buffer, int size)
{
    ResetErrno();
    if (!path)
        return -5001;
    return TextResult(SuffixOf(KrAPIText(path)), buffer, size);
}

int CHvtWrapper::MakeTempFileNameA(const char* pattern, const char* folder, const char* extension, char* buffer,
                                   int size)
{
    return NarrowText(buffer, size, [&](wchar_t* wide, int n) {
        return MakeTempFileNameW(pattern ? FileWide(pattern).c_str() : nullptr, folder ? FileWide(folder).c_str() : nullptr,
                                 extension ? FileWide(extension).c_str() : nullptr, wide, n);
    });
}

// Builds a head, a number and a tail, and raises the number until no such file exists. With the
// pattern "draw.tmp", the folder "/work" and the counter at 7 the name is "/work/draw007.tmp". The
// file itself is not created here.
int CHvtWrapper::MakeTempFileNameW(const wchar_t* pattern, const wchar_t* folder, const wchar_t* extension,
                                   wchar_t* buffer, int size)
{
    ResetErrno();
    // Names without a folder of the caller's go into the user's own
    // temporary folder, which others cannot enter.
    const QString temp = QString(KrPrivateTempFolder());
    if (temp.isEmpty() && (!pattern || !folder))
        return -5001;
    QString head;
    QString tail;
    if (!pattern) {
        // Without a pattern the name has no extension: the counter at 1 gives "$VL~~001" in the
        // temporary folder.
        head = temp + QStringLiteral("/$VL~~");
    } else {
        const QString given = QDir::fromNativeSeparators(KrAPIText(pattern));
        const QFileInfo info(given);
        // A pattern with an absolute path keeps its own folder and the folder argument is not
        // used. From a relative pattern only the file name is taken.
        const QString base = info.isRelative() ? (folder ? KrAPIText(folder) : temp) : info.absolutePath();
        head = QDir(base).filePath(BaseNameOf(given));
        const QString suffix = SuffixOf(given);
        // The pattern's own suffix wins over the extension argument. That one is joined as it
        // stands, so it has to bring its own dot.
        tail = !suffix.isEmpty() ? suffix : (extension ? KrAPIText(extension) : QString());
    }
    QString name;
    do {
        // The counter moves on with each try and does not go back, so the next call gets a new
        // number even if the caller has not yet created the file.
        const int value = g_tempCounter++;
        // Three digits are the least width, not a limit: 7 becomes "007" and 1000 stays "1000".
        name = head + QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0')) + tail;
    } while (QFileInfo::exists(name));
    return TextResult(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()), buffer, size);
}
