#pragma once
// Helpers that the drawing tabs, their control and the layout preview share.
#include "KrDatabase.h"
#include "KrDocumentsSupport.h"
#include "KrFileData.h"
#include <QDir>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QStringList>
#include <initializer_list>

class CKrWorkspaceImpl;

// Developer lines of the drawing tabs and the preview ("kr.documents.tabs",
// debug level, off unless the logging rules turn it on).
Q_DECLARE_LOGGING_CATEGORY(krDocumentTabsLog)

// The file record of the document's drawing, or null.
inline const CKrFileData* KrTabsFileData(const CKrDocument* document)
{
    if (!document)
        return nullptr;
    OdDbDatabasePtr database = document->GetDatabase();
    CKrDatabase* own = database ? CKrDatabase::cast(database.get()) : nullptr;
    return own ? own->GetFileData() : nullptr;
}

// The path the tabs show: the file record keeps one path, its name, which
// is the displayed path as well.
inline QString KrTabsDisplayPath(const CKrDocument* document)
{
    const CKrFileData* data = KrTabsFileData(document);
    return data ? QString(data->GetFileName()) : QString();
}

// A path's parts at the directory separator (empty parts kept: an absolute
// path begins with an empty one).
inline QStringList KrTabsPathParts(const QString& path)
{
    return path.split(QDir::separator());
}

// The "filename" entry of the "file" map of the record's properties (what
// the cloud storage keeps of a remote drawing), or empty.
inline QString KrTabsRemoteFileName(const CKrFileData* data)
{
    if (!data)
        return QString();
    return data->GetCloudData().value(QStringLiteral("file")).toMap().value(QStringLiteral("filename")).toString();
}

// The drawing's DBMOD, 0 without one.
inline int KrTabsDbmod(const CKrDocument* document)
{
    if (!document)
        return 0;
    OdDbDatabasePtr database = document->GetDatabase();
    CKrDatabase* own = database ? CKrDatabase::cast(database.get()) : nullptr;
    try {
        return own ? int(own->getDBMOD()) : 0;
    } catch (const OdError&) {
        return 0;
    }
}

// The document of that number, or null (-42 and other negative numbers
// name none).
inline CKrDocument* KrTabsDocumentById(int id)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || id < 0 || id > 0xFFFF)
        return nullptr;
    return services->GetDocumentManager().GetDocumentById(OdInt16(id));
}

// The document area's widget of the main frame, or null.
inline QWidget* KrTabsDocumentArea()
{
    CKrMainFrame* frame = KrDocumentsMainFrame();
    if (!frame)
        return nullptr;
    if (QWidget* area = frame->GetDocumentAreaWidget())
        return area;
    return frame->GetMdiArea();
}

// The main window's workspace area, or null (top-level window mode).
CKrWorkspaceImpl* KrTabsWorkspace();

// Parser data of a posted tab command: flag bytes 8 and 11 as given, byte 4
// (command-line text) cleared.
inline CKrExpressionParserData KrTabsParserData(bool flag8, bool flag11 = false)
{
    CKrExpressionParserData data;
    data.setFlag(8, flag8 ? 1 : 0);
    data.setFlag(11, flag11 ? 1 : 0);
    data.setFlag(4, 0);
    return data;
}

// A chain of buffers: cancels (-5002) first, then the strings (5005), then
// the end marker (5000) when asked.
inline OdResBufPtr KrTabsChain(int cancels, const QStringList& strings, bool endMarker)
{
    return KrCommandList(cancels, strings, nullptr, endMarker);
}

// A macro as one typed text buffer (1000).
inline OdResBufPtr KrTabsMacro(const QString& macro)
{
    return OdResBuf::newRb(kDxfText, OdString(macro));
}
