// What a drawing window takes from drags: files from the file manager by
// their suffix, geometry dragged out of another drawing window of this
// process, sheet sets and block-library items. Every drop becomes a command
// chain posted to the window's own document.
#include "KrApplicationPeers.h"
#include "KrCustomEvent.h"
#include "KrDesignResource.h"
#include "KrGeometryDrop.h"
#include "KrInputPointManagerImpl.h"
#include "KrDocumentWindowImpl.h"
#include "KrLISPKernel.h"
#include "KrDocumentsSupport.h"
#include "KrInputPointManager.h"
#include "KrInterfaces.h"
#include "KrResources.h"
#include "KrServices.h"
#include "OdRxDynamicLinker.h"
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {
const char* const kBlockLibraryMarker = "BLOCKLIBRARY_";

bool isImageSuffix(const QString& lower)
{
    static const QStringList images = {"jpeg", "jpg", "png", "bmp", "gif", "tif", "tiff"};
    return images.contains(lower);
}

bool sheetGroupModuleLoaded()
{
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    return linker && linker->getModule(OdString("KrSheetGroupManager"));
}

// Whether a file of the suffix (lower case) may be dropped.
bool acceptedDropSuffix(const QString& lower)
{
    static const QStringList always = {"dwg", "dxf", "lsp", "scr", "mcr", "dgn"};
    if (always.contains(lower) || isImageSuffix(lower))
        return true;
    if (CKrResources* resources = GetKrResources(); resources && resources->legacyFormatEnabled()) {
        const QString legacy = QString(resources->legacyFormatExtension()).mid(1).toLower();
        if (!legacy.isEmpty() && legacy == lower)
            return true;
    }
    return lower == QLatin1String("dst") && sheetGroupModuleLoaded();
}

} // namespace

std::shared_ptr<const KrGeometryDrop::Payload> CKrDocumentWindowImpl::DraggedDrawing(const QMimeData* data)
{
    const QString path = KrGeometryDrop::DraggedDrawingFile(data, KrGeometryDrop::TempFolders());
    if (path.isEmpty())
        return nullptr;
    // One reading per drag: a refused or unreadable file is not tried again.
    if (path != m_draggedDrawingPath) {
        m_draggedDrawingPath = path;
        m_draggedDrawing.reset();
        const OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
        auto payload = std::make_shared<KrGeometryDrop::Payload>();
        ++m_draggedDrawingReads;
        if (!database.isNull() && KrGeometryDrop::ReadDraggedDrawing(path, database->appServices(), *payload))
            m_draggedDrawing = payload;
    }
    return m_draggedDrawing;
}

void CKrDocumentWindowImpl::ForgetDraggedDrawing()
{
    m_draggedDrawingPath.clear();
    m_draggedDrawing.reset();
}

bool CKrDocumentWindowImpl::DropGeometry(const QMimeData* data, bool fromThisProcess, Qt::DropActions action)
{
    if (!m_document)
        return false;
    KrGeometryDrop::Payload payload;
    if (!fromThisProcess
        || !KrGeometryDrop::ReadLiveDrag(data, payload.sourceDocument, payload.handles, payload.basePoint)) {
        // Not the running drag of this process: only a drawing file that
        // passes the checks for another run's drag.
        const auto dragged = DraggedDrawing(data);
        if (!dragged)
            return false;
        payload = *dragged;
    }
    // The drop lands on the drawing's point under the cursor.
    auto* points = dynamic_cast<CKrInputPointManagerImpl*>(m_document->GetInputPointManager());
    OdGePoint3d point;
    if (!points || !points->CursorToWorld(point))
        return false;
    const QString id = KrGeometryDrop::Register(payload);
    QString verb;
    if (action & Qt::MoveAction)
        verb = QStringLiteral("MOVE");
    else if (action & Qt::CopyAction)
        verb = QStringLiteral("COPY");
    else if (action & Qt::LinkAction)
        verb = QStringLiteral("LINK");
    OdResBufPtr head = OdResBuf::newRb(kRtString, OdString("._DROPGEOMETRY "));
    OdResBufPtr tail = head;
    KrAppendResBuf(head, tail, OdResBuf::newRb(kRt3dPoint, point));
    KrAppendResBuf(head, tail, OdResBuf::newRb(kRtString, OdString(verb)));
    KrAppendResBuf(head, tail, OdResBuf::newRb(kRtString, OdString(QLatin1Char(' ') + id)));
    CKrExpressionParserData parserData;
    parserData.setFlag(8, 1);
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return false;
    services->SendStringToExecute(m_document, &parserData, head);
    return true;
}

QString KrBlockLibraryItem(const QString& text)
{
    const int at = text.indexOf(QLatin1String(kBlockLibraryMarker));
    return at < 0 ? QString() : text.mid(at + int(qstrlen(kBlockLibraryMarker)));
}

bool CKrDocumentWindowImpl::CanAcceptDrop(const QMimeData* data, const QObject* source) const
{
    if (!data || (m_document && m_document->IsCommandActive()))
        return false;
    for (const QUrl& url : data->urls()) {
        const QFileInfo info(url.toLocalFile());
        if (!url.isLocalFile() || !info.isFile())
            continue;
        const QString name = info.fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && acceptedDropSuffix(name.mid(dot + 1).toLower()))
            return true;
    }
    if (data->hasText() && data->text().compare(QLatin1String("._DROPGEOMETRY"), Qt::CaseInsensitive) == 0
        && data->hasFormat(QStringLiteral("DATABASE")))
        return source != nullptr;
    if (HasDesignResourceData(data))
        return true;
    if (CKrSheetSetInterface* sheetSets = GetKrSheetSetInterface(); sheetSets && sheetSets->Drop(data, false))
        return true;
    if (CKrToolPaletteManager* palettes = GetKrToolPaletteManager(); palettes && palettes->Drop(data, false))
        return true;
    return data->hasText();
}

void CKrDocumentWindowImpl::RestoreCursorType()
{
    CKrHostAppServices* host = KrDocumentsHost();
    if (m_savedCursorTypes.empty() || !host)
        return;
    host->setCURSORTYPE(OdInt16(m_savedCursorTypes.back()));
    m_savedCursorTypes.pop_back();
}

void CKrDocumentWindowImpl::dragEnterEvent(QDragEnterEvent* event)
{
    ForgetDraggedDrawing();
    if (!CanAcceptDrop(event->mimeData(), event->source()))
        return;
    if (CKrHostAppServices* host = KrDocumentsHost()) {
        m_savedCursorTypes.push_back(host->getCURSORTYPE());
        host->setCURSORTYPE(1);
    }
    event->acceptProposedAction();
}

void CKrDocumentWindowImpl::dragMoveEvent(QDragMoveEvent* event)
{
    if (!CanAcceptDrop(event->mimeData(), event->source()))
        return;
    event->acceptProposedAction();
    NotifyDragToInput(event);
    // Dragged geometry follows the cursor: of this drawing, or of the
    // drawing file another run dragged.
    auto* points = m_document ? dynamic_cast<CKrInputPointManagerImpl*>(m_document->GetInputPointManager()) : nullptr;
    if (!points)
        return;
    const QMimeData* data = event->mimeData();
    const bool geometry = data && data->hasText()
                          && data->text().compare(QLatin1String("._DROPGEOMETRY"), Qt::CaseInsensitive) == 0;
    OdInt16 source = -1;
    std::vector<OdUInt64> handles;
    OdGePoint3d base;
    const bool live = event->source() && KrGeometryDrop::ReadLiveDrag(data, source, handles, base);
    points->ShowDragPreview(data, event->dropAction(), geometry && !live ? DraggedDrawing(data).get() : nullptr);
}

void CKrDocumentWindowImpl::HideDragPreview()
{
    if (auto* points = m_document ? dynamic_cast<CKrInputPointManagerImpl*>(m_document->GetInputPointManager())
                                  : nullptr)
        points->HideDragPreview();
}

void CKrDocumentWindowImpl::NotifyDragToInput(QDropEvent* event)
{
    auto* points = m_document ? dynamic_cast<CKrInputPointManagerImpl*>(m_document->GetInputPointManager()) : nullptr;
    if (points)
        points->OnDragEvent(mapToGlobal(event->pos()));
}

void CKrDocumentWindowImpl::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    RestoreCursorType();
    HideDragPreview();
    ForgetDraggedDrawing();
}

void CKrDocumentWindowImpl::ArmCursorRefresh()
{
    if (!m_document || !m_document->GetDocumentWidget())
        return;
    const QCursor remembered = cursor();
    QPointer<CKrDocumentWindowImpl> self(this);
    QTimer::singleShot(0, this, [self, remembered]() {
        if (self && self->m_document && self->m_document->GetDocumentWidget()) {
            self->setCursor(Qt::ArrowCursor);
            self->setCursor(remembered);
        }
    });
    QTimer::singleShot(1000, this, []() {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        QApplication::restoreOverrideCursor();
    });
}

void CKrDocumentWindowImpl::dropEvent(QDropEvent* event)
{
    RestoreCursorType();
    ArmCursorRefresh();
    NotifyDragToInput(event);
    HideDragPreview();
    const QMimeData* data = event->mimeData();
    if (!data) {
        event->acceptProposedAction();
        return;
    }
    if (HasDesignResourceData(data)) {
        // The design resource module takes it, when it loads.
        OdRxDynamicLinker* linker = odrxDynamicLinker();
        const OdRxModulePtr module = linker ? linker->loadModule(OdString("KrDesignResources"), true) : OdRxModulePtr();
        if (auto* resources = dynamic_cast<CKrDesignResourcesModule*>(module.get())) {
            resources->Drop(data, m_document);
            event->acceptProposedAction();
            return;
        }
        // A module of that name that takes no design resources is let go.
        if (module)
            linker->unloadModule(OdString("KrDesignResources"));
    }
    if (CKrSheetSetInterface* sheetSets = GetKrSheetSetInterface(); sheetSets && sheetSets->Drop(data, true)) {
        event->acceptProposedAction();
        return;
    }
    if (CKrToolPaletteManager* palettes = GetKrToolPaletteManager(); palettes && palettes->Drop(data, true)) {
        event->acceptProposedAction();
        return;
    }
    const QList<QUrl> urls = data->urls();
    if (data->hasText()) {
        const QString text = data->text();
        // Geometry only out of a drawing window of this process, from the
        // drag that runs; the marker from elsewhere is not taken.
        if (text.compare(QLatin1String("._DROPGEOMETRY"), Qt::CaseInsensitive) == 0) {
            DropGeometry(data, event->source() != nullptr, event->dropAction());
            ForgetDraggedDrawing();
            return;
        }
        if (text.contains(QLatin1String(kBlockLibraryMarker))) {
            // The block library takes what follows the marker, for the
            // active document.
            if (QObject* handler = GetBlockLibEventHandlerInterface())
                QCoreApplication::postEvent(handler, new CKrBlockLibraryEvent(KrDocumentsActive(),
                                                                              KrBlockLibraryItem(text)));
            return;
        }
    }
    if (urls.size() != 1)
        return;
    const QFileInfo info(urls.first().toLocalFile());
    if (!urls.first().isLocalFile())
        return;
    const QString path = info.absoluteFilePath();
    const QString suffix = info.suffix().toLower();
    // Pictures, DGN files and sheet sets are attached by commands this
    // program does not have: the drop is refused with the reason, and nothing
    // of it (the file's name least of all) reaches the command line.
    if (isImageSuffix(suffix)) {
        RefuseDroppedFile(path, tr("this program has no command that attaches pictures"));
        return;
    } else if (suffix == QLatin1String("dgn")) {
        RefuseDroppedFile(path, tr("this program has no command that attaches DGN files"));
        return;
    } else if (suffix == QLatin1String("dst")) {
        RefuseDroppedFile(path, tr("this program has no sheet sets"));
        return;
    } else if (suffix == QLatin1String("dws")) {
        // A standards file is neither a block nor a picture.
        return;
    } else {
        DropFile(path);
    }
    event->acceptProposedAction();
}

void CKrDocumentWindowImpl::DropFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool lisp = suffix == QLatin1String("lsp");
    const bool script = suffix == QLatin1String("scr") || suffix == QLatin1String("mcr");
    if (lisp || script) {
        // Code runs only from where the trusted-folder policy allows it.
        CKrSystemServices* services = GetKrSystemServices();
        CKrSecurity* security = services ? services->GetSecurity() : nullptr;
        if (!security || !security->CanLoad(CKrString(path)))
            return;
    }
    if (lisp)
        KrPostCommandStrings(m_document, {QStringLiteral("(LOAD %1)\n").arg(KrLispStringLiteral(path))}, KrPostOptions());
    else if (script)
        KrPostCommandStrings(m_document, {QStringLiteral("_LOADSCRIPT"), path}, KrPostOptions());
    else
        OpenDroppedDrawing(path);
}

// This program has no command that inserts another drawing file as a block:
// a dropped drawing opens in a window of its own (one open already is shown),
// through the same open request as a hand-over, once the drop has ended. The
// opener refuses a file it cannot read with its reason.
void CKrDocumentWindowImpl::OpenDroppedDrawing(const QString& path)
{
    // The handler takes the request over; one never handled goes with its event.
    class OpenEvent : public CKrCustomEvent
    {
    public:
        explicit OpenEvent(CKrOpenRequest* request) : CKrCustomEvent(kEvtOpenRequest, nullptr, request) {}
        ~OpenEvent() override { delete static_cast<CKrOpenRequest*>(GetPayload()); }
    };
    auto* request = new CKrOpenRequest;
    request->fileNames << path;
    QCoreApplication::postEvent(QCoreApplication::instance(), new OpenEvent(request));
}

void CKrDocumentWindowImpl::RefuseDroppedFile(const QString& path, const QString& reason)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteMessage(
            CKrString(tr("%1 was not attached: %2.").arg(QDir::toNativeSeparators(path), reason)), m_document);
}
