// The document object's file members: open and make other drawings, save
// the drawing under its own or a new name and format, close it, write a
// selection out to a drawing, purge and audit, load shape files.
//
// Saves report what happened: a save the writer refused answers E_FAIL
// with the writer's text as the error description and leaves the drawing
// marked modified; Close then stops and the drawing stays open. Files are
// written through the kit's writer (a temporary file renamed into place),
// so that a failed write leaves a previous file as it was.
#include "KrAcadApplication.h"
#include "KrAcadDocument.h"
#include "KrAcadPlot.h"
#include "KrAcadSecurityParams.h"
#include "KrAutomationConversions.h"
#include "KrComApiFrame.h"
#include "KrComError.h"
#include "KrComVariant.h"
#include "KrDatabase.h"
#include "KrExport.h"
#include "KrPreviewEngine.h"
#include "KrFileData.h"
#include "KrHostAppServices.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrSaveFormats.h"
#include "KrSystemServices.h"
#include "OdDxfCodec.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbHostAppServices2.h"
#include "KrUserIO.h"
#include "OdDbSymbolTables.h"
#include "OdError.h"
#include "OdOxAutomation.h"
#include "OdSecurityParams.h"
#include "OdWblock.h"
#include <QCoreApplication>
#include <QDir>
#include <cmath>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

namespace acad_document_files {

bool argumentGiven(const VARIANT& value)
{
    return value.vt != VT_EMPTY && value.vt != VT_ERROR;
}

struct SaveFormat
{
    OdInt32 fileType; // 0 drawing, 1 DXF
    OdInt32 version;  // OdDb::DwgVersion
};

// The file type and version of a save-as type; any type not listed is a
// drawing file in the version the drawing was read in.
SaveFormat saveAsTypeToFormat(LONG type, const OdDbDatabase* database)
{
    switch (type) {
    case -5:
        return {1, 11};
    case -4:
        return {1, 13};
    case -3:
        return {0, 16};
    case 1:
        return {1, 16};
    case 4:
        return {0, 19};
    case 5:
        return {1, 19};
    case 8:
        return {0, 21};
    case 9:
        return {1, 21};
    case 12:
    case 14:
        return {0, 23};
    case 13:
        return {1, 23};
    case 24:
    case 26:
        return {0, 25};
    case 25:
        return {1, 25};
    case 36:
    case 38:
        return {0, 27};
    case 37:
        return {1, 27};
    default:
        return {0, OdInt32(database->originalFileVersion())};
    }
}

// The format of a save without a type to a ".dxf" name: DXF in the version
// of the program's default save format (the open-and-save preference),
// else the kit's current one.
SaveFormat defaultDxfFormat()
{
    return {1, CKrSaveFormats::PreferredDxfVersion(GetKrSystemServices()).value_or(OdInt32(OdDb::kDHL_CURRENT))};
}

CKrDatabase* programDatabase(OdDbDatabase* database)
{
    return dynamic_cast<CKrDatabase*>(database);
}

bool modified(OdDbDatabase* database)
{
    const CKrDatabase* drawing = programDatabase(database);
    return drawing && drawing->getDBMOD() != 0;
}

// What a save or an export changes in the drawing on its own (its modified
// state, the summary's last saver, the editing time) is no undo step: an
// UNDO afterwards takes back the drawing's last change.
class NoUndoRecording
{
public:
    explicit NoUndoRecording(OdDbDatabase* database)
        : m_database(database), m_wasDisabled(database && database->isUndoRecordingDisabled())
    {
        if (m_database)
            m_database->disableUndoRecording(true);
    }
    ~NoUndoRecording()
    {
        if (m_database)
            m_database->disableUndoRecording(m_wasDisabled);
    }
    NoUndoRecording(const NoUndoRecording&) = delete;
    NoUndoRecording& operator=(const NoUndoRecording&) = delete;

private:
    OdDbDatabase* m_database;
    bool m_wasDisabled;
};

void setModified(OdDbDatabase* database, OdInt16 value)
{
    const NoUndoRecording unrecorded(database);
    if (CKrDatabase* drawing = programDatabase(database))
        drawing->setDBMOD(value);
}

// Saves the drawing to the target (its own file when null); the failure's
// text when it did not. A database that is not the program's is written by
// the kit's writer directly.
bool saveDrawing(OdDbDatabase* database, const CKrFileData* target, QString& failure)
{
    const NoUndoRecording unrecorded(database);
    if (CKrDatabase* drawing = programDatabase(database)) {
        if (drawing->SaveFile(target, true))
            return true;
        failure = drawing->GetLastSaveFailure();
        if (failure.isEmpty())
            failure = QStringLiteral("The drawing was not saved.");
        return false;
    }
    const OdString name = target ? OdString(target->GetFileName()) : database->getFilename();
    try {
        database->writeFile(name, OdDb::SaveType(target ? target->GetFileType() : OdDb::kDxf),
                            OdDb::DwgVersion(target ? target->GetFileVersion() : database->originalFileVersion()),
                            false, 16);
        return true;
    } catch (const OdError& error) {
        failure = error.description();
        return false;
    }
}

HRESULT saveFailed(const QString& failure)
{
    return KrComReportError(E_FAIL, failure);
}

// The eleven values of a client's security parameters object. Our own
// class is a view on the active drawing's set: that set is taken whole
// (with its password, which the object never reads back), or a fresh set
// when the active drawing has none yet.
HRESULT readSecurityParams(IDispatch* object, OdDbDatabase* activeDatabase, OdSecurityParams& params)
{
    CComPtr<IAcadSecurityParams> source;
    if (!object || FAILED(object->QueryInterface(IAcadSecurityParams::iid(), reinterpret_cast<void**>(&source))) ||
        !source)
        return E_INVALIDARG;
    if (dynamic_cast<CKrAcadSecurityParams*>(source.p)) {
        if (!activeDatabase || !activeDatabase->securityParams(params))
            params = OdSecurityParams();
        return S_OK;
    }
    LONG number = 0;
    CComBSTR text;
    auto readNumber = [&](HRESULT (IAcadSecurityParams::*get)(LONG*), OdUInt32& field) -> HRESULT {
        const HRESULT hr = (source->*get)(&number);
        if (SUCCEEDED(hr))
            field = OdUInt32(number);
        return hr;
    };
    auto readText = [&](HRESULT (IAcadSecurityParams::*get)(BSTR*), OdString& field) -> HRESULT {
        text.Empty();
        const HRESULT hr = (source->*get)(&text);
        if (SUCCEEDED(hr))
            field = text.toQString();
        return hr;
    };
    HRESULT hr = readNumber(&IAcadSecurityParams::get_Action, params.nFlags);
    if (SUCCEEDED(hr))
        hr = readText(&IAcadSecurityParams::get_Password, params.password);
    if (SUCCEEDED(hr))
        hr = readNumber(&IAcadSecurityParams::get_ProviderType, params.nProvType);
    if (SUCCEEDED(hr))
        hr = readText(&IAcadSecurityParams::get_ProviderName, params.provName);
    if (SUCCEEDED(hr))
        hr = readNumber(&IAcadSecurityParams::get_Algorithm, params.nAlgId);
    if (SUCCEEDED(hr))
        hr = readNumber(&IAcadSecurityParams::get_KeyLength, params.nKeyLength);
    if (SUCCEEDED(hr))
        hr = readText(&IAcadSecurityParams::get_Subject, params.sCertSubject);
    if (SUCCEEDED(hr))
        hr = readText(&IAcadSecurityParams::get_Issuer, params.sCertIssuer);
    if (SUCCEEDED(hr))
        hr = readText(&IAcadSecurityParams::get_SerialNumber, params.sCertSerialNum);
    if (SUCCEEDED(hr))
        hr = readText(&IAcadSecurityParams::get_Comment, params.sComment);
    if (SUCCEEDED(hr))
        hr = readText(&IAcadSecurityParams::get_TimeServer, params.sTimeServer);
    return hr;
}

// The ids of the objects of a selection set, walked through its
// enumerator; the first failing step's HRESULT, else the last Next's.
HRESULT selectionIds(IAcadSelectionSet* set, OdArray<OdDbObjectId>& ids)
{
    CComPtr<IUnknown> unknown;
    HRESULT hr = set->get__NewEnum(&unknown);
    if (FAILED(hr))
        return hr;
    CComPtr<IEnumVARIANT> items;
    if (!unknown || FAILED(unknown->QueryInterface(IEnumVARIANT::iid(), reinterpret_cast<void**>(&items))) ||
        !items)
        return E_POINTER;
    items->Reset();
    LONG count = 0;
    hr = set->get_Count(&count);
    if (FAILED(hr))
        return hr;
    ids.reserve(unsigned(std::max<LONG>(0, count)));
    for (;;) {
        CComVariant item;
        ULONG fetched = 0;
        hr = items->Next(1, &item, &fetched);
        if (hr != S_OK || fetched != 1)
            return hr;
        IUnknown* element = item.vt == VT_DISPATCH ? item.pdispVal : item.vt == VT_UNKNOWN ? item.punkVal : nullptr;
        CComPtr<IAcadBaseObject> object;
        if (!element || FAILED(element->QueryInterface(IAcadBaseObject::iid(), reinterpret_cast<void**>(&object))) ||
            !object)
            return E_POINTER;
        LONG_PTR key = 0;
        const HRESULT got = object->GetObjectId(&key);
        if (FAILED(got))
            return got;
        ids.push_back(OdOxObjectIdFromKey(key));
    }
}

// A new drawing of the selected entities written as DXF (type 1) or a
// drawing file (type 0) through the kit's writer; E_FAIL with the
// writer's text when it refuses.
// The DXF version an export writes: that of the save format that
// SAVEFILTERINDEX chooses (the list of every format the program knows, the
// first one for an index outside it) when it is a DXF format; for any other
// format (a drawing file, which nothing here writes) the newest DXF
// version, which the drawing's command history then names.
OdDb::DwgVersion exportVersion(CKrDocument* document)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    const int index = host ? host->getSAVEFILTERINDEX() : 0;
    const CKrSaveFormats formats(CKrSaveFormats::kAll);
    CKrSaveFileFormat format;
    if (!formats.GetSaveFileFormat(index, format))
        formats.GetSaveFileFormat(0, format);
    if (format.fileType == CKrFileData::kDxf)
        return odDxfSaveVersionFor(OdDb::DwgVersion(format.version));
    const OdDb::DwgVersion newest = odDxfWrittenVersions().back();
    if (services)
        services->WriteMessage(
            CKrString(QCoreApplication::translate(
                          "CKrAcadDocument", "The save format at SAVEFILTERINDEX (%1) is not DXF, which is all this "
                                             "program writes; the export was written as DXF version %2.")
                          .arg(index)
                          .arg(QLatin1String(odDxfReleaseName(newest)))),
            document);
    return newest;
}

HRESULT writeSelection(OdDbDatabase* source, const OdArray<OdDbObjectId>& ids, const QString& fileName,
                       OdDb::SaveType type, OdDb::DwgVersion version)
{
    try {
        const OdDbDatabasePtr out = odDbWblock(source, ids, OdGePoint3d(0, 0, 0));
        out->writeFile(OdString(fileName), type, version, false, 16);
    } catch (const OdError& error) {
        return saveFailed(error.description());
    }
    return S_OK;
}
} // namespace acad_document_files

using namespace acad_document_files;

// Every member needs the document; the body runs with its database.
#define KR_DOCUMENT_FILE_CALL(method, ...)                                                                              \
    KR_COM_API_CALL(method, [&]() -> HRESULT {                                                                         \
        OdDbDatabase* database = GetDatabase();                                                                        \
        if (!m_document || !database)                                                                                  \
            return E_FAIL;                                                                                             \
        return [&]() -> HRESULT __VA_ARGS__();                                                                         \
    })

namespace acad_document_files {
HRESULT documentsOf(IAcadDocument* self, CComPtr<IAcadDocuments>& documents)
{
    CComPtr<IDispatch> application;
    HRESULT hr = self->get_Application(&application);
    if (FAILED(hr))
        return hr;
    CComPtr<IAcadApplication> typed;
    hr = application ? application->QueryInterface(IAcadApplication::iid(), reinterpret_cast<void**>(&typed))
                     : E_FAIL;
    if (FAILED(hr))
        return hr;
    return typed->get_Documents(&documents);
}
} // namespace acad_document_files

HRESULT CKrAcadDocument::Open(BSTR fullName, VARIANT password, IDispatch** document)
{
    return KR_DOCUMENT_FILE_CALL("Open", {
        if (!document)
            return E_INVALIDARG;
        *document = nullptr;
        CComPtr<IAcadDocuments> documents;
        HRESULT hr = documentsOf(this, documents);
        if (FAILED(hr))
            return hr;
        VARIANT readOnly;
        VariantInit(&readOnly);
        readOnly.vt = VT_BOOL;
        readOnly.boolVal = VARIANT_FALSE;
        CComPtr<IAcadDocument> opened;
        hr = documents->Open(fullName, readOnly, password, &opened);
        if (hr == S_OK && m_document)
            m_document->Redraw();
        if (opened)
            opened->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(document));
        return hr;
    });
}

HRESULT CKrAcadDocument::New(BSTR templateFileName, IDispatch** document)
{
    return KR_DOCUMENT_FILE_CALL("New", {
        if (!document)
            return E_INVALIDARG;
        *document = nullptr;
        CComPtr<IAcadDocuments> documents;
        const HRESULT hr = documentsOf(this, documents);
        if (FAILED(hr))
            return hr;
        CComPtr<IAcadDocument> made;
        const HRESULT added = documents->Add(CComVariant(KrQStringFromBstr(templateFileName)), &made);
        if (made)
            made->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(document));
        return added;
    });
}

HRESULT CKrAcadDocument::Save()
{
    return KR_DOCUMENT_FILE_CALL("Save", {
        const OdDbDatabasePtr held(database);
        QString failure;
        if (!saveDrawing(database, nullptr, failure))
            return saveFailed(failure);
        setModified(database, 0);
        return S_OK;
    });
}

HRESULT CKrAcadDocument::SaveAs(BSTR fullFileName, VARIANT saveAsType, VARIANT securityParams)
{
    return KR_DOCUMENT_FILE_CALL("SaveAs", {
        LONG type = 12;
        if (argumentGiven(saveAsType)) {
            CComVariant copy;
            HRESULT hr = copy.Copy(&saveAsType);
            if (SUCCEEDED(hr))
                hr = copy.ChangeType(VT_I4);
            if (FAILED(hr))
                return hr;
            type = copy.lVal;
        }
        // A DXF name without a type is saved as the program's default save
        // format says: this program writes drawings as DXF.
        const bool dxfName = QString(KrQStringFromBstr(fullFileName)).endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive);
        const SaveFormat format =
            !argumentGiven(saveAsType) && dxfName ? defaultDxfFormat() : saveAsTypeToFormat(type, database);
        if (argumentGiven(securityParams)) {
            if (securityParams.vt != VT_DISPATCH)
                return E_INVALIDARG;
            CKrDocument* active = documentManager() ? documentManager()->GetActiveDocument() : nullptr;
            const OdDbDatabasePtr activeDatabase = active ? active->GetDatabase() : OdDbDatabasePtr();
            OdSecurityParams params;
            const HRESULT hr = readSecurityParams(securityParams.pdispVal, activeDatabase.get(), params);
            if (FAILED(hr))
                return hr;
            database->setSecurityParams(params, true);
        }
        // A name relative to the program's folder is kept by its full name,
        // as the names of opened drawings are.
        QString given = KrQStringFromBstr(fullFileName);
        if (!given.isEmpty() && QFileInfo(given).isRelative())
            given = QDir::cleanPath(QDir::current().absoluteFilePath(given));
        const OdString name(given);
        const OdDbDatabasePtr held(database);
        FireText(KrAcadDocumentEvent::kBeginSave, name);
        const CKrFileDataPtr target = CKrFileData::Create();
        target->SetFileType(format.fileType);
        target->SetFileVersion(format.version);
        target->SetFileName(name);
        QString failure;
        const bool saved = saveDrawing(database, target.get(), failure);
        if (saved)
            setModified(database, 0);
        FireText(KrAcadDocumentEvent::kEndSave, name);
        return saved ? S_OK : saveFailed(failure);
    });
}

HRESULT CKrAcadDocument::Close(VARIANT saveChanges, VARIANT fileName)
{
    return KR_DOCUMENT_FILE_CALL("Close", {
        // The drawing's close runs already, or a switch of the active
        // drawing makes it active or leaves it (a sink of those events
        // calls here): the caller asks again once that is over.
        if (CKrDocumentManager* manager = documentManager();
            manager && (manager->IsClosingDocument(m_document) || manager->IsSwitchingDocument(m_document)))
            return RPC_E_SERVERCALL_RETRYLATER;
        bool save = false;
        if (argumentGiven(saveChanges)) {
            CComVariant copy;
            HRESULT hr = copy.Copy(&saveChanges);
            if (SUCCEEDED(hr))
                hr = copy.ChangeType(VT_BOOL);
            if (FAILED(hr))
                return hr;
            save = copy.boolVal == VARIANT_TRUE;
        }
        CComVariant name;
        if (argumentGiven(fileName)) {
            HRESULT hr = name.Copy(&fileName);
            if (SUCCEEDED(hr))
                hr = name.ChangeType(VT_BSTR);
            if (FAILED(hr))
                return hr;
        }
        if (save && modified(database)) {
            // A failed save keeps the drawing open with its changes.
            HRESULT hr = S_OK;
            if (argumentGiven(fileName)) {
                VARIANT type;
                VariantInit(&type);
                type.vt = VT_I4;
                type.lVal = -1;
                VARIANT none;
                VariantInit(&none);
                none.vt = VT_ERROR;
                none.scode = DISP_E_PARAMNOTFOUND;
                hr = SaveAs(name.bstrVal, type, none);
            } else {
                hr = Save();
            }
            if (FAILED(hr))
                return hr;
        }
        CKrDocumentManager* manager = documentManager();
        if (!manager)
            return E_FAIL;
        const std::shared_ptr<CKrDocument> held = manager->GetDocumentRef(m_document);
        // The documents collection detaches this object once the drawing is
        // gone; a close the manager refused leaves it attached.
        manager->CloseDocument(m_document);
        return S_OK;
    });
}

// A DXF drawing's model space is copied into this drawing's model space;
// every other file is a format the program cannot import (E_INVALIDARG).
// A file that cannot be read is reported (E_FAIL), not passed over.
HRESULT CKrAcadDocument::Import(BSTR fileName, VARIANT insertionPoint, double scaleFactor, IDispatch** object)
{
    return KR_DOCUMENT_FILE_CALL("Import", {
        OdGePoint3d point;
        const HRESULT hr = VariantToPoint3d(insertionPoint, point);
        if (FAILED(hr))
            return hr;
        // The copies are scaled about the origin; a scale that is not
        // positive would fold or flip them.
        if (!(scaleFactor > 0.0) || !std::isfinite(scaleFactor))
            return E_INVALIDARG;
        const QString name = KrQStringFromBstr(fileName);
        if (QFileInfo(name).suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) != 0)
            return E_INVALIDARG;
        OdDbHostAppServices* host = database->appServices();
        if (!host)
            return E_FAIL;
        OdDbDatabasePtr source;
        try {
            source = host->readFile(OdString(name));
        } catch (const OdError& error) {
            return KrComReportError(E_FAIL, error.description());
        }
        if (!source)
            return E_FAIL;
        const OdDbObjectPtr from = source->getModelSpaceId().openObject();
        const auto* sourceSpace = OdDbBlockTableRecord::cast(from.get());
        const OdDbObjectPtr to = database->getModelSpaceId().openObject(OdDb::kForWrite);
        auto* targetSpace = OdDbBlockTableRecord::cast(to.get());
        if (!sourceSpace || !targetSpace)
            return E_FAIL;
        OdArray<OdDbObjectId> copies;
        odDbCopyEntities(sourceSpace->entityIds(), targetSpace, OdGeVector3d(0, 0, 0), &copies);
        if (scaleFactor != 1.0) {
            const OdGeMatrix3d scaling = OdGeMatrix3d::scaling(scaleFactor);
            for (const OdDbObjectId& id : copies)
                if (const OdDbObjectPtr copy = id.openObject(OdDb::kForWrite))
                    if (auto* entity = OdDbEntity::cast(copy.get()))
                        entity->transformBy(scaling);
        }
        if (object)
            *object = nullptr;
        return S_OK;
    });
}

HRESULT CKrAcadDocument::Export(BSTR fileName, BSTR extension, IAcadSelectionSet* selectionSet)
{
    return KR_DOCUMENT_FILE_CALL("Export", {
        const QString kind = KrQStringFromBstr(extension);
        if (kind.compare(QLatin1String("dxf"), Qt::CaseInsensitive) == 0)
            return exportDXF(fileName, selectionSet);
        // The drawing's current layout as a picture of the drawing view's
        // size, at the layout's extents: a raster image, a PDF page or an
        // SVG document. A failure tells why in the error's description.
        const CKrExport::Format format = CKrExport::GetFormatByExtension(CKrString(kind));
        QString name = KrQStringFromBstr(fileName);
        if (format == CKrExport::kUnknown || name.isEmpty())
            return E_INVALIDARG;
        if (!name.contains(QLatin1Char('.') + kind))
            name += QLatin1Char('.') + kind;
        int dpiX = 0, dpiY = 0;
        CKrExport::GetScreen(dpiX, dpiY);
        if (dpiX <= 0 || dpiY <= 0)
            dpiX = dpiY = 96;
        QSize pixels;
        if (const QWidget* view = m_document->FindViewWidget())
            pixels = view->size() * view->devicePixelRatioF();
        if (pixels.isEmpty()) {
            unsigned x = 0, y = 0, width = 0, height = 0;
            CKrPreviewPlotter::GetScreenParameters(x, y, width, height);
            pixels = QSize(int(width), int(height));
        }
        const OdDbObjectId layout = database->currentLayoutId();
        if (!OdDbLayout::cast(layout.openObject().get()))
            return E_FAIL;
        const bool wasModified = modified(database);
        CKrExportSettings settings;
        settings.SetLayoutId(layout);
        settings.SetDPI(dpiX, dpiY);
        // The paper is the view's rectangle in pixels (kept in millimetres).
        const auto millimetres = [](int value, int dpi) {
            return CKrExportSettings::ConvertUnits(value, CKrExportSettings::kPixels, CKrExportSettings::kMillimetres,
                                                   dpi);
        };
        CKrPaperRect paper;
        paper.maxX = millimetres(pixels.width(), dpiX);
        paper.maxY = millimetres(pixels.height(), dpiY);
        settings.SetPaper(paper, paper);
        QString reason;
        const bool exported = CKrExport::Export(format, settings, CKrString(name), &reason);
        setModified(database, wasModified ? 1 : 0);
        return exported ? S_OK : KrComReportError(E_FAIL, reason);
    });
}

HRESULT CKrAcadDocument::exportDXF(BSTR fileName, IAcadSelectionSet* selectionSet)
{
    return KR_DOCUMENT_FILE_CALL("exportDXF", {
        if (!selectionSet)
            return E_INVALIDARG;
        QString name = KrQStringFromBstr(fileName);
        if (name.isEmpty())
            return E_INVALIDARG;
        const QFileInfo file(name);
        if (file.dir().exists() && file.suffix() != QLatin1String("dxf"))
            name += QStringLiteral(".dxf");
        OdArray<OdDbObjectId> ids;
        const HRESULT walked = selectionIds(selectionSet, ids);
        if (FAILED(walked))
            return walked;
        // The entities of this object's own drawing; the drawing's modified
        // flag stays as it was.
        const bool wasModified = modified(database);
        const HRESULT hr = writeSelection(database, ids, name, OdDb::kDxf, exportVersion(m_document));
        setModified(database, wasModified ? 1 : 0);
        return hr;
    });
}

HRESULT CKrAcadDocument::Wblock(BSTR fileName, IAcadSelectionSet* selectionSet)
{
    return KR_DOCUMENT_FILE_CALL("Wblock", {
        if (!selectionSet)
            return E_INVALIDARG;
        const QString name = KrQStringFromBstr(fileName);
        if (name.isEmpty())
            return E_INVALIDARG;
        OdArray<OdDbObjectId> ids;
        const HRESULT walked = selectionIds(selectionSet, ids);
        if (FAILED(walked))
            return walked;
        const bool dxf = name.right(3).compare(QLatin1String("DXF"), Qt::CaseInsensitive) == 0;
        OdDb::DwgVersion version = database->originalFileVersion();
        if (version == OdDb::kDHL_Unknown)
            version = OdDb::kDHL_1015;
        const HRESULT hr = writeSelection(database, ids, name, dxf ? OdDb::kDxf : OdDb::kDwg, version);
        return FAILED(hr) ? hr : walked;
    });
}

HRESULT CKrAcadDocument::PurgeAll()
{
    return KR_DOCUMENT_FILE_CALL("PurgeAll", {
        OdArray<OdDbObjectId> ids;
        for (const OdDbObjectId& table : {database->getLayerTableId(), database->getLinetypeTableId(),
                                          database->getTextStyleTableId(), database->getDimStyleTableId(),
                                          database->getBlockTableId()}) {
            const OdDbObjectPtr opened = table.openObject();
            if (const auto* symbols = OdDbSymbolTable::cast(opened.get()))
                for (const OdDbObjectId& id : symbols->recordIds())
                    ids.push_back(id);
        }
        database->purge(ids);
        for (const OdDbObjectId& id : ids)
            if (const OdDbObjectPtr record = id.openObject(OdDb::kForWrite))
                record->erase(true);
        return S_OK;
    });
}

namespace acad_document_files {
// The audit's report: each fault and the totals as lines on the drawing's
// command line and, for a drawing with a file, appended to the audit file
// beside it (the drawing's name with the suffix ".adt"; a drawing not yet
// saved has none).
class AuditReport : public OdDbAuditInfo
{
public:
    AuditReport(CKrDocument* document, const QString& drawingFile) : m_document(document)
    {
        const QFileInfo file(drawingFile);
        if (!drawingFile.isEmpty() && file.isAbsolute() && file.exists())
            m_file = file.dir().filePath(file.completeBaseName() + QStringLiteral(".adt"));
    }
    void printError(const OdString& name, const OdString& value, const OdString& validation,
                    const OdString& defaultValue) override
    {
        printInfo(OdString(QStringLiteral("%1  %2  %3  %4")
                               .arg(QString(name), QString(value), QString(validation), QString(defaultValue))));
    }
    void printInfo(const OdString& info) override { m_lines << QString(info); }
    // Hands the lines to the destinations asked for.
    void finish()
    {
        m_lines << QStringLiteral("%1 errors found, %2 fixed").arg(numErrors()).arg(numFixes());
        if (getPrintDest() & kCmdLine)
            if (CKrUserIO* io = m_document ? m_document->GetUserIO() : nullptr)
                for (const QString& line : m_lines)
                    io->Write(CKrString(line + QLatin1Char('\n')));
        if ((getPrintDest() & kFile) && !m_file.isEmpty()) {
            QFile file(m_file);
            if (file.open(QIODevice::Append | QIODevice::Text))
                file.write((m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
    }

private:
    CKrDocument* m_document;
    QString m_file;
    QStringList m_lines;
};
} // namespace acad_document_files

// The kit's audit of the drawing's references; with FixErr the faults are
// repaired as well.
HRESULT CKrAcadDocument::AuditInfo(VARIANT_BOOL fixErrors)
{
    return KR_DOCUMENT_FILE_CALL("AuditInfo", {
        acad_document_files::AuditReport audit(m_document, QString(database->getFilename()));
        audit.setFixErrors(fixErrors == VARIANT_TRUE);
        audit.setPrintDest(OdDbAuditInfo::kBoth);
        database->auditDatabase(&audit);
        audit.finish();
        return S_OK;
    });
}

HRESULT CKrAcadDocument::LoadShapeFile(BSTR fullName)
{
    return KR_DOCUMENT_FILE_CALL("LoadShapeFile", {
        const OdString name(KrQStringFromBstr(fullName));
        if (name.isEmpty())
            return E_INVALIDARG;
        OdDbHostAppServices* host = database->appServices();
        if (!host || host->findFile(name).isEmpty())
            return E_INVALIDARG;
        const OdDbObjectPtr opened = database->getTextStyleTableId().openObject(OdDb::kForWrite);
        auto* table = OdDbSymbolTable::cast(opened.get());
        if (!table)
            return E_FAIL;
        const OdSmartPtr<OdDbTextStyleTableRecord> style = OdRxObjectImpl<OdDbTextStyleTableRecord>::createObject();
        // An unnamed style that names the file as given (not as found), as
        // drawings keep the shape files they use.
        style->setIsShapeFile(true);
        style->setFileName(name);
        table->add(style.get());
        return S_OK;
    });
}

#undef KR_DOCUMENT_FILE_CALL

HRESULT CKrAcadDocument::get_Plot(IAcadPlot** plot)
{
    return KR_COM_API_CALL("get_Plot", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!plot)
            return E_INVALIDARG;
        *plot = nullptr;
        if (!m_plot)
            return E_FAIL;
        return m_plot->QueryInterface(IAcadPlot::iid(), reinterpret_cast<void**>(plot));
    });
}
