// The C interface's operations on alerts, file search, the file dialog,
// image menus.
#include "KrAPIRecords.h"
#include "KrDatabase.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <string>
#include <vector>

namespace krApiFileDialogOps {

QString dialogTr(const char* text) { return QCoreApplication::translate("CKrAPIImpl", text); }

// The wide text comes back by value, so callers keep it in a named variable while a pointer from
// c_str() is in use.
std::wstring dialogWide(const char* text) { return KrAPIText(text).toStdWString(); }

// The longest path that a caller's buffer of the file search (260) and of
// the dialog's search answer (516) takes, without its terminating zero.
constexpr int kFindFileLimit = 259;
constexpr int kDialogPathLimit = 515;

// Holds EXPERT as it was and writes it back when the dialog ends.
class ExpertRestoreGuard
{
public:
    // Without services, or when reading EXPERT throws, m_host ends up null, and then neither Set
    // nor the destructor does anything.
    ExpertRestoreGuard()
    {
        CKrSystemServices* services = GetKrSystemServices();
        m_host = services ? services->GetHostAppServices() : nullptr;
        try {
            if (m_host)
                m_saved = m_host->GetVariable(OdString("EXPERT"));
        } catch (const OdError&) {
            m_host = nullptr; // host services without the variable
        }
    }
    // Catches everything because an exception that leaves a destructor ends the program. It runs
    // on each return that follows the guard's declaration.
    ~ExpertRestoreGuard()
    {
        if (m_host && !m_saved.isNull()) {
            try {
                m_host->SetVariable(OdString("EXPERT"), m_saved);
            } catch (...) {
                // The value read before is always valid; nothing to report.
            }
        }
    }
    // A copy would write the old value back a second time, perhaps after EXPERT had been changed
    // again.
    ExpertRestoreGuard(const ExpertRestoreGuard&) = delete;
    ExpertRestoreGuard& operator=(const ExpertRestoreGuard&) = delete;
    void Set(OdInt16 value)
    {
        // Writes only when the old value was read, so EXPERT is not changed here without a value
        // to restore.
        if (m_host && !m_saved.isNull())
            m_host->SetVariable(OdString("EXPERT"), OdResBuf::newRb(5003, value));
    }

private:
    CKrHostAppServices* m_host = nullptr;
    OdResBufPtr m_saved;
};

// The pieces of an extension list: a line feed separates first, then ";",
// then ",".
QStringList extensionPieces(const QString& list)
{
    // The separator is chosen anew for the rest at each turn: "dwg;dxf,dwt" gives "dwg", "dxf" and
    // "dwt", while in "a,b;c" the semicolon comes first and leaves "a,b" as one piece. An empty
    // list gives a single empty piece.
    QStringList pieces;
    QString rest = list;
    for (;;) {
        int at = rest.indexOf(QLatin1Char('\n'));
        if (at < 0)
            at = rest.indexOf(QLatin1Char(';'));
        if (at < 0)
            at = rest.indexOf(QLatin1Char(','));
        if (at < 0) {
            pieces << rest;
            return pieces;
        }
        pieces << rest.left(at);
        rest = rest.mid(at + 1);
    }
}

} // namespace krApiFileDialogOps

using namespace krApiFileDialogOps;

// Writes each piece twice, each time followed by "&", and closes with one more "&": "dwg;dxf"
// becomes "*.dwg&*.dwg&*.dxf&*.dxf&&". GetFileDialogW goes by the status, so a piece that is too
// long stops it before the dialog opens.
int CKrAPIImpl::BuildFileDialogFilter(const QString& extensions, QString& filter)
{
    filter.clear();
    if (extensions.isEmpty()) {
        filter = QStringLiteral("*.*&*.*&&");
        return 5100;
    }
    for (const QString& piece : extensionPieces(extensions)) {
        // A piece may have up to 255 characters. On refusal the filter still holds the pieces
        // before this one, so it counts only with the answer 5100.
        if (piece.size() > 255)
            return -5001;
        filter += QStringLiteral("*.%1&*.%1&").arg(piece);
    }
    filter += QLatin1Char('&');
    return 5100;
}

// Answers 5100 even when there are no services and nothing could be shown, so the status does not
// tell whether the user saw the message.
int CKrAPIImpl::AlertW(const wchar_t* message)
{
    ResetErrno();
    CKrSystemServices* services = GetKrSystemServices();
    if (services) {
        services->Beep();
        services->ShowAlert(CKrString(KrAPIText(message)), CKrString(dialogTr("WARNING")), 0x2010);
    }
    return 5100;
}

int CKrAPIImpl::AlertA(const char* message)
{
    const std::wstring text = dialogWide(message);
    return AlertW(text.c_str());
}

void CKrAPIImpl::PrintErrorW(const wchar_t* message)
{
    ResetErrno();
    if (CKrSystemServices* services = GetKrSystemServices())
        services->Beep();
    const std::wstring title = dialogTr("ERROR").toStdWString();
    // The message is passed as an argument and not as the format, so a percent sign in it is
    // printed as it stands.
    if (message)
        PrintFormattedW(L"***** %ls: %ls *****\n", title.c_str(), message);
    else
        PrintFormattedW(L"***** %ls *****\n", title.c_str());
}

void CKrAPIImpl::PrintErrorA(const char* message)
{
    const std::wstring text = dialogWide(message ? message : "");
    PrintErrorW(text.c_str());
}

// Needs a non-empty name and a user interface. Every answer of CreateImageMenu other than 5100 is
// turned into -5001.
int CKrAPIImpl::ShowImageMenuW(const wchar_t* menu)
{
    ResetErrno();
    if (!menu || !*menu)
        return -5001;
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    if (!ui)
        return -5001;
    CKrString scratch;
    return ui->CreateImageMenu(CKrString(KrAPIText(menu)), scratch) == 5100 ? 5100 : -5001;
}

int CKrAPIImpl::ShowImageMenuA(const char* menu)
{
    const std::wstring text = dialogWide(menu);
    // A null name stays null here, so the wide form's own test refuses it.
    return ShowImageMenuW(menu ? text.c_str() : nullptr);
}

// The search shared by both FindFile forms. An empty path means not found; the error number is
// left to the callers, which set 106.
int CKrAPIImpl::FindSupportFile(const QString& name, QString& path)
{
    path.clear();
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || name.isEmpty())
        return -5001;
    // The flag is off just for this search and goes on again before the result is looked at, for
    // found and not found alike.
    services->SetFindFileFlag(false);
    path = QString(services->FindFile(CKrString(name), false, GetDatabase(), 0));
    services->SetFindFileFlag(true);
    return path.isEmpty() ? -5001 : 5100;
}

int CKrAPIImpl::FindFileW(const wchar_t* name, wchar_t* path)
{
    ResetErrno();
    QString found;
    if (!name || !path || FindSupportFile(KrAPIText(name), found) != 5100) {
        SetErrno(106);
        return -5001;
    }
    // A path longer than the buffer would be cut: refused, buffer untouched.
    if (found.size() > kFindFileLimit)
        return -5001;
    // The caller's buffer must hold 260 characters: a path of 259 fills it together with the
    // terminating zero, and one of 260 was refused above.
    KrAPICopyToBuffer(found, path, kFindFileLimit + 1);
    return 5100;
}

int CKrAPIImpl::FindFileA(const char* name, char* path)
{
    ResetErrno();
    QString found;
    if (!name || !path || FindSupportFile(KrAPIText(name), found) != 5100) {
        SetErrno(106);
        return -5001;
    }
    // The length is measured in the narrow form because the buffer counts bytes, and a single
    // character can take more than one of them.
    if (KrAPINarrow(found).size() > kFindFileLimit)
        return -5001;
    KrAPICopyToBuffer(found, path, kFindFileLimit + 1);
    return 5100;
}

// Works out the start folder and name, runs the dialog, then delivers the answer in one of three
// ways: flag 256 gives a joined list in a new string, flag 8 fills the caller's buffer, and
// otherwise one path comes back in a new string. The restype is set only once the text is in
// place.
int CKrAPIImpl::GetFileDialogW(const wchar_t* title, const wchar_t* defaultName, const wchar_t* extensions,
                               int flags, hvt_resbufW* result)
{
    ResetErrno();
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return -5001;
    const QString extensionList = KrAPIText(extensions);
    QString filter;
    if (BuildFileDialogFilter(extensionList, filter) != 5100)
        return -5001;

    // Start path, default extension and base name: a remembered folder
    // starts the dialog there, a name in its folder with that name.
    QString initial, defaultExtension, defaultBase;
    bool initialIsFolder = false;
    // Sets initialIsFolder along with the text, so that further down the whole text becomes the
    // folder and the start name stays empty.
    const auto rememberedFolder = [&]() {
        CKrString folder;
        services->GetDialogFolder(5, folder);
        initial = QString(folder);
        initialIsFolder = true;
    };
    if (defaultName) {
        initial = KrAPIText(defaultName);
        if (initial.isEmpty())
            rememberedFolder();
        // "C:/work/plan.dwg" gives the extension "dwg" and the base name "plan". With a null
        // defaultName both stay empty, which later switches off the completion of a name without a
        // suffix.
        const QFileInfo info(initial);
        defaultExtension = info.suffix();
        defaultBase = info.completeBaseName();
        // Without this, "work/sub/" would have an empty file name; cut to "work/sub" it starts in
        // "work" with the name "sub". The size test keeps a lone "/" whole.
        while (initial.size() > 1 && (initial.endsWith(QLatin1Char('/')) || initial.endsWith(QDir::separator())))
            initial.chop(1);
    } else {
        if ((flags & 1) != 0) {
            // The cast gives null both for no database and for one of another class; the
            // remembered folder then takes over below.
            if (auto* drawing = dynamic_cast<CKrDatabase*>(GetDatabaseUnchecked())) {
                try {
                    initial = QString(drawing->GetFileDataName());
                } catch (const OdError&) {
                    initial.clear(); // a drawing without file data
                }
            }
        }
        if (initial.isEmpty())
            rememberedFolder();
    }
    const QFileInfo start(initial);
    // "C:/work/plan.dwg" starts in "C:/work" with the name "plan.dwg". For a bare "plan.dwg" the
    // path() of QFileInfo would be ".", so the folder is left empty instead.
    CKrString folder(initialIsFolder || initial.isEmpty()
                         ? initial
                         : (initial.contains(QLatin1Char('/')) ? start.path() : QString()));
    const CKrString startName(initialIsFolder ? QString() : start.fileName());
    const bool several = (flags & 256) != 0;
    const int kind = several ? 2 : ((flags & 1) != 0 ? 4 : ((flags & 16) != 0 ? 2 : 258));
    // The services' dialog takes the file types as a ";" list (empty: any).
    QStringList types;
    // Empty pieces and "*" are dropped, so "dwg,dxf" becomes "dwg;dxf" and "*" alone becomes the
    // empty list that stands for any type.
    for (const QString& piece : extensionPieces(extensionList))
        if (!piece.isEmpty() && piece != QLatin1String("*"))
            types << piece;
    const CKrString typeList(extensionList.isEmpty() ? QString() : types.join(QLatin1Char(';')));
    // Only kind 4, which is flag 1 without flag 256, gives type 1; the kinds 2 and 258 both give
    // 0.
    const int dialogType = kind == 4 ? 1 : 0;

    // Declared outside the if so that it lives until the method returns: EXPERT stays at 2 during
    // the dialog and the later alert, and each return below restores it.
    ExpertRestoreGuard expert;
    if ((flags & 32) != 0)
        expert.Set(2);

    // Starts as a failure, so a dialog call that leaves it untouched is not taken for a choice.
    int answer = -5001;
    CKrString chosen;
    std::vector<CKrString> chosenFiles;
    if (several)
        services->GetFileNames(answer, &chosenFiles, 0, dialogType, CKrString(KrAPIText(title)), startName,
                               typeList, CKrString(), nullptr, &folder, 0, nullptr);
    else
        services->GetFileNameEx(answer, &chosen, 0, dialogType, CKrString(KrAPIText(title)), startName, typeList,
                                CKrString(), nullptr, &folder, 0, nullptr, nullptr, false);
    // Any other answer goes to the caller unchanged, before the remembered folder or the result is
    // touched.
    if (answer != 5100)
        return answer;
    // Stored under 5, the number rememberedFolder reads from, so the next dialog without a start
    // name can begin there. This happens even when the result below proves to be null.
    if (!several)
        services->SetDialogFolder(5, chosen);
    if (!result) {
        SetErrno(81);
        return -5001;
    }
    if (several) {
        QString joined;
        // Each name is followed by ";", the last one too: "a.dwg;b.dwg;". The suffix check and
        // flag 8 play no part for several files.
        for (const CKrString& file : chosenFiles)
            joined += QString(file) + QLatin1Char(';');
        wchar_t* copy = KrAPINewStringW(joined);
        if (!copy)
            return -5001;
        result->restype = 5005;
        // The new string passes to the caller, who has to release it; GetFileDialogA does so with
        // KrAPIFree.
        result->resval.rstring = copy;
        return 5100;
    }
    QString name = QString(chosen);
    const QString suffix = QFileInfo(name).completeSuffix();
    if (!extensionList.isEmpty() && (flags & 4) == 0 && suffix.compare(defaultExtension, Qt::CaseInsensitive) != 0) {
        // With the default "dwg", a chosen "plan" becomes "plan.dwg". An empty default never gets
        // here with an empty suffix, since the two compare as equal.
        if (suffix.isEmpty()) {
            name += QLatin1Char('.') + defaultExtension;
        } else {
            // Suffix and list are both put in capitals so that case does not matter, and the list
            // becomes one comma pattern: "dwg;dxf" turns into "DWG,DXF".
            const std::wstring upperSuffix = suffix.toUpper().toStdWString();
            const std::wstring pattern =
                extensionList.toUpper().replace(QLatin1Char(';'), QLatin1Char(',')).toStdWString();
            if (WcMatchW(upperSuffix.c_str(), pattern.c_str()) != 5100) {
                services->ShowAlert(CKrString(dialogTr("%1 : Invalid file type.").arg(defaultBase)),
                                    CKrString(dialogTr("WARNING")), 0x2000);
                return -5001;
            }
        }
    }
    if ((flags & 8) != 0) {
        // The caller's own buffer (516 characters) receives the path found.
        if (!result->resval.rstring)
            return -5001;
        QString found = QString(services->FindFile(CKrString(QFileInfo(name).absoluteFilePath()), false, nullptr, 0));
        // When the search finds nothing, the chosen name itself is delivered, so a file that is
        // still to be created gets through as well.
        if (found.isEmpty())
            found = name;
        if (found.size() > kDialogPathLimit)
            return -5001;
        KrAPICopyToBuffer(found, result->resval.rstring, kDialogPathLimit + 1);
        result->restype = 5005;
        return 5100;
    }
    wchar_t* copy = KrAPINewStringW(name);
    if (!copy)
        return -5001;
    result->restype = 5005;
    result->resval.rstring = copy;
    return 5100;
}

int CKrAPIImpl::GetFileDialogA(const char* title, const char* defaultName, const char* extensions, int flags,
                               hvt_resbufA* result)
{
    const std::wstring wideTitle = dialogWide(title), wideDefault = dialogWide(defaultName), wideExtensions = dialogWide(extensions);
    hvt_resbufW answer{};
    // With flag 8 the wide answer has a buffer of its own, copied afterwards.
    std::vector<wchar_t> buffer(kDialogPathLimit + 1, L'\0');
    if ((flags & 8) != 0)
        answer.resval.rstring = buffer.data();
    const int status = GetFileDialogW(title ? wideTitle.c_str() : nullptr, defaultName ? wideDefault.c_str() : nullptr,
                                      extensions ? wideExtensions.c_str() : nullptr, flags,
                                      result ? &answer : nullptr);
    if (status != 5100 || !result)
        return status;
    // Must come before the release below, because the text is read from the wide string.
    const QString text = KrAPIText(answer.resval.rstring);
    // With flag 8 the pointer can lead into buffer, which the vector frees by itself, so KrAPIFree
    // must not get it.
    if ((flags & 8) == 0)
        KrAPIFree(answer.resval.rstring);
    const std::int16_t type = 5005;
    if ((flags & 8) != 0) {
        char* target = nullptr;
        // Copying the bytes makes no demand on the field's declared type or alignment. The
        // caller's buffer is checked only now, after the dialog has run.
        std::memcpy(&target, &result->resval.rstring, sizeof target);
        if (!target || KrAPINarrow(text).size() > kDialogPathLimit)
            return -5001;
        KrAPICopyToBuffer(text, target, kDialogPathLimit + 1);
    } else {
        char* copy = KrAPINewStringA(text);
        if (!copy)
            return -5001;
        std::memcpy(&result->resval.rstring, &copy, sizeof copy);
    }
    std::memcpy(&result->restype, &type, sizeof type);
    return 5100;
}
