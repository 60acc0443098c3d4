// The C interface's operations on documents: new and opened drawings, the
// save and save-as of the active drawing, its close (a request that the
// event loop carries out) and the lists of documents. They act on the
// application's active document, not on the object's own.
#include "KrAPIRecords.h"
#include "KrCustomEvent.h"
#include "KrDatabase.h"
#include "KrDocumentDrawing.h"
#include "KrDocumentManager.h"
#include "KrFileData.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdDbHeaderSetters.h"
#include "OdError.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace KrAPIDocumentOpsLocal {

// Answers null when there are no system services or no active document, so callers need a single
// test.
CKrDocument* ActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// Null for a null document, for a document without a database and for a database of another class.
// The result is a plain pointer that gives the caller no ownership.
CKrDatabase* DrawingOf(CKrDocument* document)
{
    return document ? dynamic_cast<CKrDatabase*>(document->GetDatabase().get()) : nullptr;
}

// The file type that a save path's extension names (letter case ignored);
// -1 for none of the table.
int FileTypeOfExtension(const QString& suffix)
{
    // The extensions stand without a dot, as QFileInfo::suffix() gives them: "DXF" matches "dxf"
    // and answers 1. An extension missing here makes SaveActiveDocumentAsW append ".dwg" to the
    // name.
    static const struct
    {
        const char* extension;
        int type;
    } types[] = {{"dwg", 0}, {"dxf", 1}, {"qmz", 3}, {"dwt", 5}, {"dws", 7}, {"dae", 8}};
    for (const auto& entry : types) {
        if (suffix.compare(QLatin1String(entry.extension), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return -1;
}

// Called only after a successful save, so a drawing whose save failed still counts as modified.
void ClearModified(CKrDatabase* database)
{
    try {
        database->setDBMOD(0);
    } catch (const OdError&) {
        // A drawing without the variable has nothing to clear.
    }
}

// Copies the drawing's file to the backup beside it: the file's own name
// without its last extension, with ".bak" (an older backup is replaced).
bool MakeBackup(const QString& fileName)
{
    const QFileInfo file(fileName);
    if (!file.exists())
        return true; // nothing saved yet, nothing to keep
    // Only the last extension is dropped: "plan.v2.dwg" gets the backup "plan.v2.bak".
    const QString backup = file.dir().filePath(file.completeBaseName() + QStringLiteral(".bak"));
    // A drawing that is itself the ".bak" file would be deleted by the next step. Answering false
    // makes SaveActiveDocument stop before it writes anything.
    if (QFileInfo(backup) == file)
        return false;
    // QFile::copy does not overwrite, so the older backup must go first. If it cannot be removed,
    // the copy fails and the answer is false.
    QFile::remove(backup);
    return QFile::copy(fileName, backup);
}

// A document of the wide list as its pair of id and file name; -1 when it
// has no drawing, 0 when it is skipped, 1 when listed.
int ListDocument(CKrDocument* document, hvt_resbufW** list)
{
    // A document with a negative id is left out of the list without an error.
    const OdInt16 id = document->GetDocumentId();
    if (id < 0)
        return 0;
    CKrDatabase* drawing = DrawingOf(document);
    // No database at all is an error that ends the whole list in GetDocumentListW; a database of
    // another class only skips this document.
    if (!drawing)
        return document->GetDatabase().isNull() ? -1 : 0;
    const QString name = QString(drawing->GetFileDataName());
    if (name.isEmpty())
        return 0;
    hvt_valueW number{};
    number.rint = id;
    // Kept in a local variable because the value below holds only a pointer into it, which must
    // stay good through the append calls.
    const std::wstring text = name.toStdWString();
    hvt_valueW file{};
    file.rstring = const_cast<wchar_t*>(text.c_str());
    // Answers -2 when an append fails, perhaps with the id already in the list. The list is not
    // released here; the caller does that for each negative answer.
    if (KrAPIAppendW(list, 5003, 5003, number) != 0 || KrAPIAppendW(list, 5005, 5005, file) != 0)
        return -2;
    return 1;
}

} // namespace KrAPIDocumentOpsLocal

using namespace KrAPIDocumentOpsLocal;

// Null texts become empty ones, which NewDocumentW reads as no template and no name, so nulls need
// no test here.
int CKrAPIImpl::NewDocumentA(const char* drawing, const char* templateName)
{
    const std::wstring wideDrawing = KrAPIText(drawing).toStdWString();
    const std::wstring wideTemplate = KrAPIText(templateName).toStdWString();
    return NewDocumentW(wideDrawing.c_str(), wideTemplate.c_str());
}

// Creates the document first and names it afterwards. A template that is named but not found is
// reported to the user and ends the operation before a document is made.
int CKrAPIImpl::NewDocumentW(const wchar_t* drawing, const wchar_t* templateName)
{
    ResetErrno();
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return -5001;
    CKrDocumentManager& documents = services->GetDocumentManager();
    const QString templateText = KrAPIText(templateName);
    CKrDocument* document = nullptr;
    // Without a template the request is of kind 1 and the path is empty; with one it is of kind 0
    // and carries the path that the search found, not the text the caller gave.
    if (templateText.isEmpty()) {
        document = documents.NewDocument(CKrString(), CKrNewDocumentRequest::FromKind(1), OdString(), CKrString());
    } else {
        const QString found = services->FindFile(CKrString(templateText), false, nullptr, 0);
        if (found.isEmpty()) {
            // On a line of its own: what is printed next starts the next line.
            services->WriteToCommandLine(CKrString(
                QStringLiteral("\n") +
                QCoreApplication::translate("CKrAPIImpl", "Template \"%1\" cannot be loaded.").arg(templateText) +
                QStringLiteral("\n")));
            return -5001;
        }
        document = documents.NewDocument(CKrString(found), CKrNewDocumentRequest::FromKind(0), OdString(), CKrString());
        if (CKrHostAppServices* host = services->GetHostAppServices())
            host->setFCTEMPLATE(OdString(found));
    }
    if (!document)
        return -5001;
    const QString name = KrAPIText(drawing);
    // An empty name leaves the new document's file data as it was made. With a name, the type is
    // set to -1, a value that FileTypeOfExtension uses for no known type. A document without file
    // data still counts as created.
    if (!name.isEmpty()) {
        if (CKrDatabase* database = DrawingOf(document)) {
            if (CKrFileData* data = database->GetFileData()) {
                data->SetFileName(CKrString(name));
                data->SetFileType(-1);
            }
        }
    }
    return 5100;
}

int CKrAPIImpl::NewDrawingInActiveDocumentA(const char* drawing, const char* templateName)
{
    const std::wstring wideDrawing = KrAPIText(drawing).toStdWString();
    const std::wstring wideTemplate = KrAPIText(templateName).toStdWString();
    return NewDrawingInActiveDocumentW(wideDrawing.c_str(), wideTemplate.c_str());
}

// Prepares a complete new drawing beside the present one and swaps it in with the last call.
// Failures before that leave the active document with the drawing it had.
int CKrAPIImpl::NewDrawingInActiveDocumentW(const wchar_t* drawing, const wchar_t* templateName)
{
    ResetErrno();
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = ActiveDocument();
    auto* holder = dynamic_cast<CKrDocumentDrawing*>(document);
    CKrDatabase* current = DrawingOf(document);
    if (!services || !holder || !current)
        return -5001;
    // The template when the support search finds it, else a default drawing
    // in the units of the present one; no message either way.
    const QString templateText = KrAPIText(templateName);
    // An empty template and one that is not found both end as an empty text here, and so both lead
    // to the default drawing.
    const QString found =
        templateText.isEmpty() ? QString() : QString(services->FindFile(CKrString(templateText), false, nullptr, 0));
    CKrDatabasePtr made;
    try {
        if (!found.isEmpty()) {
            made = CKrDatabase::LoadFile(CKrString(found), nullptr, OdString());
            if (made)
                made->LockFile(false); // the template stays the template's
        } else if (CKrHostAppServices* host = services->GetHostAppServices()) {
            // Takes the measurement of the present drawing. Should the host answer a database of
            // another class, the cast gives null and the test below refuses it.
            const OdDbDatabasePtr fresh = host->createDatabase(true, current->getMEASUREMENT());
            made = CKrDatabasePtr(dynamic_cast<CKrDatabase*>(fresh.get()));
        }
    } catch (const OdError&) {
        // Leaves the pointer empty, so that one test below covers an exception, a failed load and
        // a missing host alike.
        made.release();
    }
    if (!made)
        return -5001;
    // Copied while the present drawing is still in place, as ReplaceDrawing takes it out of the
    // document.
    odDbSetPSTYLEMODE(made.get(), odDbGetPSTYLEMODE(current));
    if (CKrFileData* data = made->GetFileData()) {
        const QString name = KrAPIText(drawing);
        // Without a name an automatic one is used, so the drawing does not keep the template's
        // file name. The read-only mark is cleared too, whatever the template's file data said.
        data->SetFileName(name.isEmpty() ? CKrFileData::GetAutoName() : CKrString(name));
        data->SetFileType(-1);
        data->SetReadOnly(false);
    }
    return holder->ReplaceDrawing(made) ? 5100 : -5001;
}

int CKrAPIImpl::OpenDocumentA(const char* path, int readOnly)
{
    const std::wstring wide = KrAPIText(path).toStdWString();
    // Unlike in NewDocumentA, a null path stays null, so that the wide form refuses it instead of
    // searching for an empty name.
    return OpenDocumentW(path ? wide.c_str() : nullptr, readOnly);
}

int CKrAPIImpl::OpenDocumentW(const wchar_t* path, int readOnly)
{
    ResetErrno();
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !path)
        return -5001;
    const QString found = services->FindFile(CKrString(KrAPIText(path)), false, nullptr, 0);
    // An unreadable file is refused here, before the document manager is asked to open anything.
    if (found.isEmpty() || !QFileInfo(found).isReadable())
        return -5001;
    // Only the value 1 asks for read-only and becomes mode 2; 0 and other values become mode 0.
    const CKrOpenDocumentRequest request = CKrOpenDocumentRequest::FromMode(readOnly == 1 ? 2 : 0);
    CKrDocument* document = services->GetDocumentManager().OpenDocument(CKrString(found), nullptr, request, OdString());
    return document ? 5100 : -5001;
}

int CKrAPIImpl::OpenDrawingInActiveDocumentA(const char* path, int readOnly)
{
    const std::wstring wide = KrAPIText(path).toStdWString();
    return OpenDrawingInActiveDocumentW(path ? wide.c_str() : nullptr, readOnly);
}

// Finds and checks the file as OpenDocumentW does, but loads it into the active document in place
// of its drawing. The load is complete before ReplaceDrawing is called, so a file that fails to
// load leaves the present drawing alone.
int CKrAPIImpl::OpenDrawingInActiveDocumentW(const wchar_t* path, int readOnly)
{
    ResetErrno();
    CKrSystemServices* services = GetKrSystemServices();
    auto* holder = dynamic_cast<CKrDocumentDrawing*>(ActiveDocument());
    if (!services || !holder || !path)
        return -5001;
    const QString found = services->FindFile(CKrString(KrAPIText(path)), false, nullptr, 0);
    if (found.isEmpty() || !QFileInfo(found).isReadable())
        return -5001;
    CKrDatabasePtr loaded;
    try {
        loaded = CKrDatabase::LoadFile(CKrString(found), nullptr, OdString());
    } catch (const OdError&) {
        return -5001;
    }
    if (!loaded)
        return -5001;
    // Set in both cases: a value other than 1 clears the mark explicitly. SaveActiveDocument and
    // SaveActiveDocumentAsW refuse a drawing that has it.
    if (CKrFileData* data = loaded->GetFileData())
        data->SetReadOnly(readOnly == 1);
    if (readOnly == 1)
        loaded->LockFile(false);
    return holder->ReplaceDrawing(loaded) ? 5100 : -5001;
}

int CKrAPIImpl::SaveActiveDocument()
{
    ResetErrno();
    // The object must have a database of its own, although the drawing saved is that of the active
    // document.
    if (!GetDatabase())
        return -5001;
    CKrDatabase* database = DrawingOf(ActiveDocument());
    CKrFileData* data = database ? database->GetFileData() : nullptr;
    if (!data || data->IsReadOnly())
        return -5001;
    const QString fileName = data->GetFileName();
    // Types above 2 are saved under their own name through the save-as path: a "dwt" drawing, type
    // 5, goes there, while 0, 1 and -1 go on below. The backup step is not reached for them, and
    // save-as requires the file to exist already.
    if (data->GetFileType() > 2) {
        const std::wstring wide = fileName.toStdWString();
        return SaveActiveDocumentAsW(wide.c_str());
    }
    CKrSystemServices* services = GetKrSystemServices();
    const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    // The backup must be taken before SaveFile writes, while the file still has its earlier
    // content. If it fails, the save is given up. Without a host there is no setting to read and
    // no backup is made.
    if (host && host->getISAVEBAK() && !MakeBackup(fileName))
        return -5001;
    bool saved = false;
    try {
        // A false answer and an exception are treated alike: -5001, with the modified mark left in
        // place.
        saved = database->SaveFile(nullptr, true);
    } catch (const OdError&) {
        saved = false;
    }
    if (!saved)
        return -5001;
    ClearModified(database);
    return 5100;
}

int CKrAPIImpl::SaveActiveDocumentAsA(const char* path)
{
    const std::wstring wide = KrAPIText(path).toStdWString();
    return SaveActiveDocumentAsW(path ? wide.c_str() : nullptr);
}

// Writes the drawing with a separate set of file data, built from the drawing's own and adjusted
// to the path.
int CKrAPIImpl::SaveActiveDocumentAsW(const wchar_t* path)
{
    ResetErrno();
    CKrDatabase* database = DrawingOf(ActiveDocument());
    CKrFileData* data = database ? database->GetFileData() : nullptr;
    if (!data || data->IsReadOnly() || !path)
        return -5001;
    // A copy is changed rather than the drawing's own file data, so a refused path or a failed
    // save does not leave a new name or type there through this function.
    const std::shared_ptr<CKrFileData> target = CKrFileData::Create(CKrString());
    target->CopyFrom(*data);
    // The path given must name an existing file. A name whose extension is
    // none of the drawing types is then completed with ".dwg" and keeps the
    // drawing's file type.
    QString fileName = KrAPIText(path);
    if (!QFileInfo(fileName).isFile())
        return -5001;
    // With existing files, "plan.DXF" sets type 1 and keeps its name, while "plan.txt" becomes
    // "plan.txt.dwg" with the copied type. The completed name is not checked again for existence.
    const int type = FileTypeOfExtension(QFileInfo(fileName).suffix());
    if (type < 0)
        fileName += QStringLiteral(".dwg");
    else
        target->SetFileType(type);
    target->SetFileName(CKrString(fileName));
    // Both versions are set after CopyFrom, which would otherwise bring back those of the
    // drawing's own file data.
    target->SetFileVersion(33);
    target->SetQmzVersion(14);
    bool saved = false;
    try {
        saved = database->SaveFile(target.get(), true);
    } catch (const OdError&) {
        saved = false;
    }
    if (!saved)
        return -5001;
    ClearModified(database);
    return 5100;
}

// The save, if asked for, is finished before the close is requested. Its failure code goes back to
// the caller and the document stays open.
int CKrAPIImpl::CloseActiveDocument(int saveFirst)
{
    ResetErrno();
    CKrDocument* document = ActiveDocument();
    if (!document)
        return -5001;
    if (saveFirst == 1) {
        const int saved = SaveActiveDocument();
        if (saved != 5100)
            return saved;
    }
    // The event must come from new, because postEvent takes ownership and Qt deletes it after
    // delivery. The 5100 below therefore means that the close is queued, not that it has happened.
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new CKrCustomEvent(kEvtCloseDocument, document));
    else
        return -5001;
    return 5100;
}

int CKrAPIImpl::GetDocumentListA(hvt_resbufA** documents)
{
    ResetErrno();
    hvt_resbufW* wide = nullptr;
    const int result = GetDocumentListW(&wide);
    if (result == 5100 && documents) {
        *documents = wide ? ConvertChainToA(wide, 0) : nullptr;
        if (wide && !*documents) {
            KrAPIReleaseW(wide);
            return -5001;
        }
    }
    // The wide list is only an intermediate copy; the caller receives the converted chain, so this
    // one is released here.
    KrAPIReleaseW(wide);
    return result;
}

int CKrAPIImpl::GetDocumentListW(hvt_resbufW** documents)
{
    ResetErrno();
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !documents)
        return -5001;
    CKrDocumentManager& manager = services->GetDocumentManager();
    hvt_resbufW* list = nullptr;
    // Each listed document adds two entries, 5003 with its id and 5005 with its file name, so
    // three listed documents give six.
    for (int i = 0; i < manager.GetDocumentCount(); ++i) {
        CKrDocument* document = manager.GetDocument(i);
        if (!document)
            continue;
        const int listed = ListDocument(document, &list);
        // One failing document discards the whole list. The caller's pointer is written only after
        // the loop, so it keeps its earlier value on failure.
        if (listed < 0) {
            KrAPIReleaseW(list);
            return -5001;
        }
    }
    *documents = list;
    return 5100;
}

int CKrAPIImpl::GetActiveDocumentInfoA(hvt_resbufA** info)
{
    ResetErrno();
    if (!info)
        return -5001;
    hvt_resbufW* wide = nullptr;
    const int result = GetActiveDocumentInfoW(&wide);
    if (result == 5100) {
        *info = ConvertChainToA(wide, 0);
        KrAPIReleaseW(wide);
        return *info ? 5100 : -5001;
    }
    return result;
}

// Builds the same pair of entries as ListDocument, but without its filters: a negative id or an
// empty file name is reported as it is.
int CKrAPIImpl::GetActiveDocumentInfoW(hvt_resbufW** info)
{
    ResetErrno();
    CKrDocument* document = ActiveDocument();
    CKrDatabase* database = DrawingOf(document);
    // The database test also covers a missing document, since DrawingOf answers null for one; the
    // document may be used below without a test of its own.
    if (!info || !database)
        return -5001;
    hvt_resbufW* list = nullptr;
    hvt_valueW number{};
    number.rint = document->GetDocumentId();
    const std::wstring text = QString(database->GetFileDataName()).toStdWString();
    hvt_valueW file{};
    file.rstring = const_cast<wchar_t*>(text.c_str());
    // The second append is tried only if the first succeeded. When the second fails, the list
    // already holds the id and has to be released.
    if (KrAPIAppendW(&list, 5003, 5003, number) != 0 || KrAPIAppendW(&list, 5005, 5005, file) != 0) {
        KrAPIReleaseW(list);
        return -5001;
    }
    *info = list;
    return 5100;
}
