// A document's reactions to changes of its drawing and layouts, the layout
// thumbnails and the annotation-scale check.
#include "KrDatabase.h"
#include "KrDebugSettings.h"
#include "KrDisplayDevice.h"
#include "KrDocumentImpl.h"
#include "KrHighDPIUtils.h"
#include "KrDocumentsSupport.h"
#include "KrDrawingQueries.h"
#include "KrThreadUtils.h"
#include "KrDrawingVariableBodies.h"
#include "KrKernelFeatures.h"
#include "KrMainFrame.h"
#include "KrMessageBox.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "OdDbDictionary.h"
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
    const auto say = [&](const char* text) {
        if (services)
            services->WriteToCommandLine(CKrString(QCoreApplication::translate("CKrDocumentImpl", text)));
    };
    if (name == QLatin1String("TILEMODE")) {
        // The status bar's MODEL toggle names the space the drawing works in.
        if (CKrMainFrame* frame = documentMainFrame())
            if (CKrStatusBar* bar = frame->GetStatusBar())
                bar->SetMODELState(!KrIsModelSpaceActive(database));
        // The viewport toolbar's items follow the space.
        if (CKrUI* ui = services ? services->GetUI() : nullptr)
            ui->UpdateToolBarViewportItems();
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
    if (name == QLatin1String("CVPORT") && device)
        device->Update();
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
}

void CKrDocumentImpl::OnObjectErased(const OdDbObject* object, bool erased)
{
    SetDbmodBits(1);
    if (!erased || !object || !object->isKindOf(OdDbEntity::desc()))
        return;
    // TODO(capi): the C interface's last entity is let go when it is this
    // one, and its database hooks hear the erasure (kind 2).
    // An erased entity leaves the pickfirst set (and its grip with it).
    const OdDbObjectId id = object->objectId();
    if (m_pickfirstSet && m_pickfirstSet->Contains(id))
        m_pickfirstSet->Remove(id);
}

void CKrDocumentImpl::OnObjectModified(const OdDbObject* object)
{
    if (!object || object->isErased())
        return;
    if (object->isKindOf(OdDbViewport::desc()))
        SetDbmodBits(8);
    SetDbmodBits(1);
}

void CKrDocumentImpl::OnLayoutDeactivated(const OdDbObjectId& layout)
{
    if (!m_database || layout.database() != m_database.get())
        return;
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
    if (CKrDisplayDeviceBase* device = GetDevice()) {
        device->SetCurrentLayout(layout);
        device->Update();
    }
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
    OdDbObjectPtr writable = layoutId.openObject(OdDb::kForWrite);
    OdDbLayout::cast(writable.get())->setPreviewImage(stored);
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

void KrResetAnnotationScales(OdDbDatabase* database)
{
    OdDbDictionaryPtr list = scaleListDictionary(database, OdDb::kForWrite);
    if (!list)
        return;
    while (list->numEntries() > 1)
        list->remove(list->entries()[list->numEntries() - 1].name);
}
