// A document's reactions to changes of its drawing and layouts, the layout
// thumbnails and the annotation-scale check.
#include "KrActiveDocument.h"
#include "KrCustBlockUtils.h"
#include "KrDatabase.h"
#include "KrDebugSettings.h"
#include "KrDisplayDevice.h"
#include "KrDocumentImpl.h"
#include "KrHighDPIUtils.h"
#include "KrDocumentsSupport.h"
#include "KrDrawingQueries.h"
#include "KrHvtHookReactors.h"
#include "KrHvtWrapper.h"
#include "KrThreadUtils.h"
#include "KrDrawingVariableBodies.h"
#include "KrKernelFeatures.h"
#include "KrLayoutControl.h"
#include "KrMainFrame.h"
#include "KrMessageBox.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "OdDbDictionary.h"
#include "OdDbHeaderVariables.h"
#include "OdDbSymbolTables.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "KrPreferences.h"
#include "KrRasterImage.h"
#include "KrProfileManager.h"
#include <QMdiArea>
#include "OdError.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <mutex>

namespace {
std::mutex g_questionMutex;
std::function<bool()> g_annotationScaleQuestion;

CKrMainFrame* documentMainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

const char* const kScaleList = "ACAD_SCALELIST";

OdDbDictionaryPtr scaleListDictionary(OdDbDatabase* database, OdDb::OpenMode mode)
{
    if (!database || database->getNamedObjectsDictionaryId().isNull())
        return OdDbDictionaryPtr();
    OdDbObjectPtr rootObject;
    if (database->getNamedObjectsDictionaryId().openObject(rootObject, OdDb::kForRead) != eOk)
        return OdDbDictionaryPtr();
    auto* root = OdDbDictionary::cast(rootObject.get());
    OdDbObjectPtr listObject;
    if (!root || root->getAt(OdString(kScaleList)).openObject(listObject, mode) != eOk)
        return OdDbDictionaryPtr();
    return OdDbDictionaryPtr(OdDbDictionary::cast(listObject.get()));
}
} // namespace

int CKrDocumentImpl::VariableValue(const char* name) const
{
    if (!m_database)
        return 0;
    const OdString key(name);
    try {
        OdResBufPtr value = m_database->getSysVar(key);
        return value ? int(value->getInt64()) : 0;
    } catch (const OdError&) {
        return 0;
    }
}

void CKrDocumentImpl::SetDbmodBits(OdInt16 bits)
{
    CKrDatabase* own = m_database.get();
    if (own && (own->getDBMOD() & bits) != bits)
        own->setDBMOD(OdInt16(own->getDBMOD() | bits));
}

void CKrDocumentImpl::OnHeaderSysVarChanged(const OdDbDatabase* database, const OdString& name)
{
    SetDbmodBits(4);
    CKrDatabase* own = dynamic_cast<CKrDatabase*>(const_cast<OdDbDatabase*>(database));
    const auto needOwn = [&] {
        if (!own)
            throw OdError_NotThatKindOfClass(database ? database->isA() : OdDbDatabase::desc(), CKrDatabase::desc());
    };
    CKrSystemServices* services = GetKrSystemServices();
    CKrDisplayDeviceBase* device = GetDevice();
    // A message of its own line: it does not run on from an answered prompt.
    const auto say = [&](const char* text) {
        if (services)
            services->WriteToCommandLine(
                CKrString(QLatin1Char('\n') + QCoreApplication::translate("CKrDocumentImpl", text)));
    };
    if (name == QLatin1String("TILEMODE")) {
        // The status bar's MODEL toggle names the space the drawing works in.
        if (CKrMainFrame* frame = documentMainFrame())
            if (CKrStatusBar* bar = frame->GetStatusBar())
                bar->SetMODELState(!KrIsModelSpaceActive(database));
        // The viewport toolbar's items follow the space.
        if (CKrUI* ui = services ? services->GetUI() : nullptr)
            ui->UpdateToolBarViewportItems();
        // The view shows the layout of the space, whoever wrote the
        // variable (the layout manager's switch tells it as well).
        const OdDbObjectId current = database ? database->currentLayoutId() : OdDbObjectId();
        if (device && !current.isNull() && device->GetCurrentLayout() != current)
            OnLayoutSwitched(current);
    }
    if (name == QLatin1String("GRIDMODE")) {
        needOwn();
        if (CKrMainFrame* frame = documentMainFrame())
            frame->SetStatusBarToggle(QStringLiteral("GRID"), own->getGRIDMODE());
        if (device)
            device->Update();
        return;
    }
    if (name == QLatin1String("SNAPMODE")) {
        needOwn();
        if (CKrMainFrame* frame = documentMainFrame())
            frame->SetStatusBarToggle(QStringLiteral("SNAP"), own->getSNAPMODE());
        return;
    }
    if (name == QLatin1String("CVPORT")) {
        // The grips of the active document follow the view of the current
        // viewport: shown anew.
        if (CKrDocument* active = ACTIVE_DOCUMENT())
            if (CKrInputPointManager* points = active->GetInputPointManager())
                points->UpdateOnMainSelectionChanged();
        RefreshStatusBar();
        if (device)
            device->Update();
        // The listeners of the quiescent state look again. While a command
        // runs the document is not quiescent: telling them that it became
        // so would be false (and end the command's raw input).
        if (m_userIO && !IsCommandActive()) {
            m_userIO->FireEndQuiescentState();
            m_userIO->FireBeginQuiescentState();
        }
    }
    if (name == QLatin1String("LWDISPLAY")) {
        if (CKrMainFrame* frame = documentMainFrame())
            frame->SetStatusBarToggle(QStringLiteral("LWT"), VariableValue("LWDISPLAY") != 0);
        if (device)
            device->Rebuild();
    }
    if (name == QLatin1String("LTSCALE")) {
        if (VariableValue("REGENMODE") != 0) {
            say(QT_TRANSLATE_NOOP("CKrDocumentImpl", "Rebuilding model."));
            if (device)
                device->Rebuild();
        } else {
            say(QT_TRANSLATE_NOOP("CKrDocumentImpl", "Rebuild queued."));
        }
    }
    if (name == QLatin1String("LWDISPSCALE") && device)
        device->Rebuild();
    if (name == QLatin1String("DIMSTYLE") && database) {
        // The current style's values become the drawing's own dimension
        // variables. A name that no style has leaves them as they are.
        const OdDbObjectId styleId = database->getDIMSTYLE();
        const OdDbObjectPtr object = KrOpenForReadOrNull(styleId);
        if (object) {
            const auto* style = OdDbDimStyleTableRecord::cast(object.get());
            if (!style)
                throw OdError_NotThatKindOfClass(object->isA(), OdDbDimStyleTableRecord::desc());
            KrCopyDimStyleToHeader(const_cast<OdDbDatabase*>(database), style);
        }
    }
    // The working frame of the open input requests changed under them.
    static const char* const kFrameNames[] = {"UCS",         "PUCS",   "ELEVATION", "SNAPANG", "SNAPSTYL",
                                              "SNAPISOPAIR", "CVPORT", "UCSVP",     "UCSNAME"};
    if (m_userIO)
        for (const char* frameName : kFrameNames)
            if (name == QLatin1String(frameName)) {
                m_userIO->ClearRequestFlags();
                break;
            }
    // The underlay frame (PDFFRAME) asks for a regeneration only where a
    // cache of underlay pages exists; this build keeps none.
}

void CKrDocumentImpl::OnObjectErased(const OdDbObject* object, bool erased)
{
    SetDbmodBits(1);
    if (!erased || !object || !object->isKindOf(OdDbEntity::desc()))
        return;
    // An erased entity is the C interface's last entity no more.
    const OdDbObjectId id = object->objectId();
    if (m_hvtWrapper->GetLastEntity() == id)
        m_hvtWrapper->SetLastEntity(OdDbObjectId());
    // The C interface's database hooks hear the erasure.
    m_hvtWrapper->GetDatabaseReactor()->Notify(CHvtDatabaseReactor::kErased, id);
    // An erased entity leaves the pickfirst set (and its grip with it).
    if (m_pickfirstSet && m_pickfirstSet->Contains(id))
        m_pickfirstSet->Remove(id);
}

void CKrDocumentImpl::OnObjectAppended(const OdDbObject* object)
{
    if (!object)
        return;
    // An appended entity is the C interface's last entity.
    if (object->isKindOf(OdDbEntity::desc()) && !object->isErased()) {
        m_hvtWrapper->SetLastEntity(object->objectId());
        // The C interface's database hooks hear it.
        m_hvtWrapper->GetDatabaseReactor()->Notify(CHvtDatabaseReactor::kAppended, object->objectId());
    }
    // What was added is not in the drawing's file yet: closing asks to save.
    SetDbmodBits(1);
}

void CKrDocumentImpl::OnObjectModified(const OdDbObject* object)
{
    if (!object || object->isErased())
        return;
    const OdDbObjectId id = object->objectId();
    if (object->isKindOf(OdDbEntity::desc())) {
        if (object->isKindOf(OdDbViewport::desc())) {
            SetDbmodBits(8);
            RefreshStatusBar();
        }
        // (The working set keeps its members by id; the kit never gives an
        // id an object of another class, so a member never needs merging
        // anew as another kind of object.)
        // A member of the pickfirst set is shown anew, with its grips.
        if (m_pickfirstSet && m_pickfirstSet->Contains(id))
            m_pickfirstSet->Update(id);
        // The C interface's database hooks hear the modification.
        m_hvtWrapper->GetDatabaseReactor()->Notify(CHvtDatabaseReactor::kModified, id);
    } else if (object->isKindOf(OdDbLayerTableRecord::desc())) {
        if (m_pickfirstSet)
            m_pickfirstSet->LayerModified(id);
    } else if (object->isKindOf(OdDbBlockTableRecord::desc())) {
        // The custom block edited in this document changed: the status bar
        // shows its state anew.
        if (CKrCustBlockUtils* utils = CKrCustBlockUtils::Get())
            if (utils->IsInBlockEditor(this) && utils->GetEditedBlock(this) == id && utils->IsCustomBlock(id))
                RefreshStatusBar();
    }
    SetDbmodBits(1);
}

void CKrDocumentImpl::OnLayoutDeactivated(const OdDbObjectId& layout)
{
    if (!m_database || layout.database() != m_database.get())
        return;
    // What was picked on the layout being left goes with it.
    if (m_pickfirstSet)
        m_pickfirstSet->Clear();
    if (GetDevice() && IsGuiApplication() && (VariableValue("UPDATETHUMBNAIL") & 8))
        UpdateLayoutThumbnail(layout);
}

void CKrDocumentImpl::OnLayoutRemoved(const OdDbObjectId& layout)
{
    if (!m_database || layout.database() != m_database.get())
        return;
    if (CKrDisplayDeviceBase* device = GetDevice())
        device->DropLayout(layout);
}

void CKrDocumentImpl::OnLayoutSwitched(const OdDbObjectId& layout)
{
    if (!m_database || layout.database() != m_database.get())
        return;
    // A sheet shown for the first time without a viewport gets one, which
    // shows the drawing's extents.
    if (auto* sheet = OdDbLayout::cast(KrOpenForReadOrNull(layout).get())) {
        int made = 0;
        const OdDbObjectId viewportId =
            CKrLayoutControl::FixEmptyLayout(sheet->getLayoutName(), m_database.get(), true, &made);
        OdDbObjectPtr viewport;
        if (made > 0 && viewportId.openObject(viewport, OdDb::kForWrite) == eOk)
            CKrLayoutControl::ZoomViewportToExtents(OdDbViewport::cast(viewport.get()), m_database.get(), 1.02);
    }
    CKrDisplayDeviceBase* device = GetDevice();
    if (device)
        device->SetCurrentLayout(layout);
    // The request that waits began on another layout.
    if (CKrInputContext* request = m_userIO ? m_userIO->GetInnermostRequest() : nullptr)
        request->frameCurrent = false;
    if (device)
        device->Update();
}

int KrThumbnailSide(double dpiFactor)
{
    return int(std::floor(dpiFactor * 256.0));
}

bool KrThumbnailWanted(int updateThumbnail, bool modelLayout)
{
    return (updateThumbnail & (modelLayout ? 1 : 4)) != 0;
}

void KrComposeThumbnail(QImage& image, quint32 backgroundBgr)
{
    QImage composed(image.size(), QImage::Format_RGB32);
    composed.fill(QColor(int(backgroundBgr & 0xFF), int((backgroundBgr >> 8) & 0xFF), int((backgroundBgr >> 16) & 0xFF)));
    QPainter painter(&composed);
    painter.drawImage(0, 0, image);
    painter.end();
    image = composed;
}

bool CKrDocumentImpl::UpdateLayoutThumbnail(const OdDbObjectId& layoutId)
{
    const int flags = VariableValue("UPDATETHUMBNAIL");
    if (flags == 0)
        return false;
    OdDbObjectPtr object = layoutId.openObject(OdDb::kForRead);
    auto* layout = OdDbLayout::cast(object.get());
    if (!layout)
        throw OdError_NotThatKindOfClass(object->isA(), OdDbLayout::desc());
    const bool model = layout->isModelLayout();
    CKrDisplayDeviceBase* device = GetDevice();
    if (!KrThumbnailWanted(flags, model) || !device)
        return false;
    const int side = KrThumbnailSide(KrHighDPIUtils::GetDPIFactor());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    device->RenderToImage(image);
    // The background: the model background of the display preferences; for
    // a paper layout the MDI area's background in a main window with one
    // (not in top-level window mode), else the device's.
    quint32 background = KrColorRefFromRgb(device->GetBackgroundColor());
    CKrPreferences* preferences = KrDocumentsPreferences();
    if (model) {
        if (preferences && preferences->GetDisplay())
            background = quint32(preferences->GetDisplay()->GetGraphicsWinModelBackgrndColor());
    } else if (!(preferences && preferences->GetSystem() && preferences->GetSystem()->GetTopLevelMode())) {
        CKrMainFrame* frame = documentMainFrame();
        if (QMdiArea* area = frame ? frame->GetMdiArea() : nullptr)
            background = KrColorRefFromRgb(area->background().color().rgb());
    }
    KrComposeThumbnail(image, background);
    // The kernel's raster image: the layout preview popup reads it back.
    OdSmartPtr<CKrRasterImage> stored = OdRxObjectImpl<CKrRasterImage>::createObject();
    stored->Fill(image, 4);
    object.release();
    // The picture shows the drawing; storing it is no change of the
    // drawing (it follows a save, which must leave the drawing unchanged).
    CKrDatabase* own = m_database.get();
    const OdInt16 changed = own && layoutId.database() == own ? own->getDBMOD() : OdInt16(-1);
    OdDbObjectPtr writable = layoutId.openObject(OdDb::kForWrite);
    OdDbLayout* written = OdDbLayout::cast(writable.get());
    written->setPreviewImage(stored);
    // The layout's extents go with its picture: the preview popup shows a
    // layout's picture only while its extents are valid.
    written->updateExtents();
    writable.release();
    if (changed >= 0 && own->getDBMOD() != changed)
        own->setDBMOD(changed);
    return true;
}

void CKrDocumentImpl::SetAnnotationScaleQuestion(std::function<bool()> question)
{
    std::lock_guard<std::mutex> lock(g_questionMutex);
    g_annotationScaleQuestion = std::move(question);
}

bool CKrDocumentImpl::CheckAnnotationScales()
{
    OdDbDatabase* database = m_database.get();
    if (KrAnnotationScaleCount(database) <= 100)
        return false;
    bool reset = CKrDebugSettings::IsValueSet(CKrString(QStringLiteral("ENABLE_SCALE_RESET")));
    if (!reset) {
        std::function<bool()> question;
        {
            std::lock_guard<std::mutex> lock(g_questionMutex);
            question = g_annotationScaleQuestion;
        }
        // The question runs on the GUI thread (the check may run in a
        // task of its own).
        if (question) {
            KrThreadUtils::Task::StaticExecuteInMainThread([&] { reset = question(); });
        } else if (IsGuiApplication()) {
            KrThreadUtils::Task::StaticExecuteInMainThread([&] {
            CKrSystemServices* services = GetKrSystemServices();
            const auto answer = CKrMessageBox::warning(
                services ? services->GetMainWidget() : nullptr,
                QCoreApplication::translate("CKrDlgAnnEntityScaleList", "Large number of annotation scales"),
                QCoreApplication::translate(
                    "CKrDlgAnnEntityScaleList",
                    "Performance will decrease in this drawing due to large number of annotation scales.\n"
                    "It is recommended to reset the list to keep only default and referenced scales.\n\n"
                    "Do you want to reset the scale list ?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
            reset = answer == QMessageBox::Yes;
            });
        }
    }
    if (reset)
        KrResetAnnotationScales(database);
    return reset;
}

int KrAnnotationScaleCount(OdDbDatabase* database)
{
    const OdDbDictionaryPtr list = scaleListDictionary(database, OdDb::kForRead);
    return list ? int(list->numEntries()) : 0;
}

namespace {
// What a dimension variable takes from a dimension style record: the group
// that carries it, and for a record named by handle the table it names.
enum class DimRef
{
    None,
    Block,
    TextStyle,
    Linetype,
};
struct DimStyleValue
{
    const char* name;
    int code;
    DimRef ref;
    int oldCode; // the name's group in R12 records (the arrow blocks), else 0
};
// In the order of the style's setters. 0: the record keeps no such group.
const DimStyleValue kDimStyleValues[] = {
    {"DIMADEC", 179, DimRef::None, 0},       {"DIMALT", 170, DimRef::None, 0},
    {"DIMALTD", 171, DimRef::None, 0},       {"DIMALTF", 143, DimRef::None, 0},
    {"DIMALTRND", 148, DimRef::None, 0},     {"DIMALTTD", 274, DimRef::None, 0},
    {"DIMALTTZ", 286, DimRef::None, 0},      {"DIMALTU", 273, DimRef::None, 0},
    {"DIMALTZ", 285, DimRef::None, 0},       {"DIMAPOST", 4, DimRef::None, 0},
    {"DIMASZ", 41, DimRef::None, 0},         {"DIMATFIT", 289, DimRef::None, 0},
    {"DIMAUNIT", 275, DimRef::None, 0},      {"DIMAZIN", 79, DimRef::None, 0},
    {"DIMBLK", 342, DimRef::Block, 5},       {"DIMBLK1", 343, DimRef::Block, 6},
    {"DIMBLK2", 344, DimRef::Block, 7},      {"DIMCEN", 141, DimRef::None, 0},
    {"DIMCLRD", 176, DimRef::None, 0},       {"DIMCLRE", 177, DimRef::None, 0},
    {"DIMCLRT", 178, DimRef::None, 0},       {"DIMDEC", 271, DimRef::None, 0},
    {"DIMDLE", 46, DimRef::None, 0},         {"DIMDLI", 43, DimRef::None, 0},
    {"DIMDSEP", 278, DimRef::None, 0},       {"DIMEXE", 44, DimRef::None, 0},
    {"DIMEXO", 42, DimRef::None, 0},         {"DIMFRAC", 276, DimRef::None, 0},
    {"DIMGAP", 147, DimRef::None, 0},        {"DIMJUST", 280, DimRef::None, 0},
    {"DIMLDRBLK", 341, DimRef::Block, 0},    {"DIMLFAC", 144, DimRef::None, 0},
    {"DIMLIM", 72, DimRef::None, 0},         {"DIMLUNIT", 277, DimRef::None, 0},
    {"DIMLWD", 371, DimRef::None, 0},        {"DIMLWE", 372, DimRef::None, 0},
    {"DIMPOST", 3, DimRef::None, 0},         {"DIMRND", 45, DimRef::None, 0},
    {"DIMSAH", 173, DimRef::None, 0},        {"DIMSCALE", 40, DimRef::None, 0},
    {"DIMSD1", 281, DimRef::None, 0},        {"DIMSD2", 282, DimRef::None, 0},
    {"DIMSE1", 75, DimRef::None, 0},         {"DIMSE2", 76, DimRef::None, 0},
    {"DIMSOXD", 175, DimRef::None, 0},       {"DIMTAD", 77, DimRef::None, 0},
    {"DIMTDEC", 272, DimRef::None, 0},       {"DIMTFAC", 146, DimRef::None, 0},
    {"DIMTIH", 73, DimRef::None, 0},         {"DIMTIX", 174, DimRef::None, 0},
    {"DIMTM", 48, DimRef::None, 0},          {"DIMTMOVE", 279, DimRef::None, 0},
    {"DIMTOFL", 172, DimRef::None, 0},       {"DIMTOH", 74, DimRef::None, 0},
    {"DIMTOL", 71, DimRef::None, 0},         {"DIMTOLJ", 283, DimRef::None, 0},
    {"DIMTP", 47, DimRef::None, 0},          {"DIMTSZ", 142, DimRef::None, 0},
    {"DIMTVP", 145, DimRef::None, 0},        {"DIMTXSTY", 340, DimRef::TextStyle, 0},
    {"DIMTXT", 140, DimRef::None, 0},        {"DIMTZIN", 284, DimRef::None, 0},
    {"DIMUPT", 288, DimRef::None, 0},        {"DIMZIN", 78, DimRef::None, 0},
    {"DIMFXL", 49, DimRef::None, 0},         {"DIMFXLON", 290, DimRef::None, 0},
    {"DIMJOGANG", 50, DimRef::None, 0},      {"DIMTFILL", 69, DimRef::None, 0},
    {"DIMTFILLCLR", 0, DimRef::None, 0},     {"DIMARCSYM", 90, DimRef::None, 0},
    {"DIMLTYPE", 345, DimRef::Linetype, 0},  {"DIMLTEX1", 346, DimRef::Linetype, 0},
    {"DIMLTEX2", 347, DimRef::Linetype, 0},  {"DIMTXTDIRECTION", 294, DimRef::None, 0},
    {"DIMMZF", 0, DimRef::None, 0},          {"DIMMZS", 0, DimRef::None, 0},
    {"DIMALTMZF", 0, DimRef::None, 0},       {"DIMALTMZS", 0, DimRef::None, 0},
};

// The name of the record that the group's handle names in the table; false
// when the text is no handle of a record of that table.
bool dimRecordName(OdDbDatabase* database, const OdString& text, DimRef ref, OdString& name)
{
    bool ok = false;
    const OdDbHandle handle = OdDbHandle::fromHex(text.trimmed(), &ok);
    if (!ok || handle.isNull())
        return false;
    const OdDbObjectPtr object = KrOpenForReadOrNull(database->getOdDbObjectId(handle));
    const auto* record = OdDbSymbolTableRecord::cast(object.get());
    if (!record)
        return false;
    const bool fits = (ref == DimRef::Block && record->isKindOf(OdDbBlockTableRecord::desc())) ||
                      (ref == DimRef::TextStyle && record->isKindOf(OdDbTextStyleTableRecord::desc())) ||
                      (ref == DimRef::Linetype && record->isKindOf(OdDbLinetypeTableRecord::desc()));
    if (!fits)
        return false;
    name = record->getName();
    return true;
}
} // namespace

int KrCopyDimStyleToHeader(OdDbDatabase* database, const OdDbDimStyleTableRecord* style)
{
    if (!database || !style)
        return 0;
    const bool metric = database->getMEASUREMENT() == OdDb::kMetric;
    int written = 0;
    for (const DimStyleValue& value : kDimStyleValues) {
        const OdDbHeaderVariable* row = value.code ? odDbHeaderVariable(OdString(value.name)) : nullptr;
        if (!row)
            continue;
        OdString text = style->dimVarText(value.code);
        bool carried = !text.isEmpty();
        if (carried && value.ref != DimRef::None) {
            OdString name;
            if (!dimRecordName(database, text, value.ref, name))
                continue; // a record the drawing lacks: left as it is
            text = name;
        } else if (!carried && value.oldCode) {
            text = style->dimVarText(value.oldCode);
            carried = !text.isEmpty();
        }
        if (!carried)
            text = OdString(QString::fromLatin1(metric && row->metric ? row->metric : row->imperial));
        OdResBufPtr next;
        if (row->code >= 40 && row->code <= 59)
            next = OdResBuf::newRb(kRtReal, QString(text).trimmed().toDouble());
        else if ((row->code >= 60 && row->code <= 79) || (row->code >= 270 && row->code <= 289) ||
                 (row->code >= 370 && row->code <= 389))
            next = OdResBuf::newRb(kRtShort, OdInt16(QString(text).trimmed().toInt()));
        else if (row->code == 290)
            next = OdResBuf::newRb(kRtShort, OdInt16(QString(text).trimmed().toInt() != 0 ? 1 : 0));
        else if (row->code >= 90 && row->code <= 99)
            next = OdResBuf::newRb(kRtLong, OdInt32(QString(text).trimmed().toInt()));
        else
            next = OdResBuf::newRb(kRtString, text);
        try {
            odDbSetHeaderVariable(*database, *row, next.get());
            ++written;
        } catch (const OdError&) {
            // A value the variable refuses leaves it as it was.
        }
    }
    return written;
}

void KrResetAnnotationScales(OdDbDatabase* database)
{
    OdDbDictionaryPtr list = scaleListDictionary(database, OdDb::kForWrite);
    if (!list)
        return;
    while (list->numEntries() > 1)
        list->remove(list->entries()[list->numEntries() - 1].name);
}
