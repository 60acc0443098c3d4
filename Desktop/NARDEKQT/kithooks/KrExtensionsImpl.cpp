/*
 * Supplies the host program's half of the drawing kit's hook interfaces, from reactor vetoes, API
 * logging and purge filtering to xref checks, preview pictures, font lookup, hatch simplification
 * and ellipse lengths. InstallKrExtensions creates one object per interface, keeps it in a
 * file-level pointer and passes the raw pointer to a setter. Calls then arrive at the methods,
 * many of which cast the given object to a program class and give a neutral answer when the cast
 * or a service yields nothing. Hooks also reach each other through the registration, as when the
 * core and root-database hooks ask GetKrDbExtension for the entity hook. Log bookkeeping and the
 * device-size query are guarded by mutexes, while the progress and group-echo calls must be made
 * in matching pairs.
 */
#include "KrExtensionsImpl.h"
#include "KrApplications.h"
#include "KrCurvesHelper.h"
#include "KrObjectCache.h"
#include "KrProgressor.h"
#include "KrTTFDatabase.h"
#include "KrBimEventReactor.h"
#include "KrDatabase.h"
#include "KrEditor.h"
#include "KrFileBuf.h"
#include "KrHostAppServices.h"
#include "KrKitHooksModule.h"
#include "KrLayoutManagerReactor.h"
#include "KrModificationFilter.h"
#include "KrPlotConfigManager.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"
#include "KrUserFolders.h"
#include "KrViewportViews.h"
#include "KrRasterImageAccess.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbSymbolTables.h"
#include "OdDbHatch.h"
#include "OdDbTable.h"
#include "OdDbXrefGraph.h"
#include "OdGsDevices.h"
#include "OdRxDynamicLinker.h"
#include "OdRxRasterServices.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <boost/math/special_functions/ellint_2.hpp>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

// ---------------------------------------------------------------------------
// Installation

namespace {
// These pointers are the owners. The setters receive bare pointers, so an object has to stay here
// for as long as it is registered.
std::unique_ptr<CKrRootExtensionImpl> g_root;
std::unique_ptr<CKrDbRootExtensionImpl> g_dbRoot;
std::unique_ptr<CKrDbCoreExtensionImpl> g_dbCore;
std::unique_ptr<CKrDbExtensionImpl> g_db;
std::unique_ptr<CKrGeExtensionImpl> g_ge;

// Registers the new hook before the old one is deleted.
template <class Impl, class Base>
void install(std::unique_ptr<Impl>& slot, void (*setter)(Base*), std::unique_ptr<Impl> hook = std::make_unique<Impl>())
{
    // Moving the unique_ptr afterwards does not move the object, so the registered address stays
    // valid. With the two steps swapped, the registered pointer would dangle between the deletion
    // of the old hook and the setter call.
    setter(hook.get());
    slot = std::move(hook);
}

// The registration is cleared before the object is destroyed, so that a lookup made from the
// destructor or just after it finds null and not a deleted hook.
template <class Impl, class Base>
void remove(std::unique_ptr<Impl>& slot, void (*setter)(Base*))
{
    setter(nullptr);
    slot.reset();
}
} // namespace

void InstallKrExtensions()
{
    install(g_db, &SetKrDbExtension);
    install(g_ge, &SetKrGeExtension);
    install(g_dbRoot, &SetKrDbRootExtension);
    install(g_root, &SetKrRootExtension);
    // The core hook is built here and not by the default argument of install, because its
    // image-frame flag has to be set before the hook becomes visible to callers.
    auto core = std::make_unique<CKrDbCoreExtensionImpl>();
    core->EnableDrawImageFrame(true);
    install(g_dbCore, &SetKrDbCoreExtension, std::move(core));
}

void RemoveKrExtensions()
{
    remove(g_db, &SetKrDbExtension);
    remove(g_ge, &SetKrGeExtension);
    remove(g_dbRoot, &SetKrDbRootExtension);
    remove(g_dbCore, &SetKrDbCoreExtension);
}

// ---------------------------------------------------------------------------
// Root extension

namespace {
// Reactors of other classes are skipped, because the veto state that both callers work on belongs
// to CKrEditorReactor.
template <class F>
void forEachEditorReactor(OdEdCommandStackReactorArray& reactors, F f)
{
    for (const auto& reactor : reactors)
        if (auto* editorReactor = dynamic_cast<CKrEditorReactor*>(reactor.get()))
            f(editorReactor);
}
} // namespace

// Reading the veto also consumes it: the state of each editor reactor goes back to 0, which drops
// the kVetoAllowed bit as well. AllowReactorVeto therefore has to run again before the next round.
bool CKrRootExtensionImpl::IsReactorVeto(OdEdCommandStackReactorArray& reactors)
{
    bool vetoed = false;
    forEachEditorReactor(reactors, [&](CKrEditorReactor* r) {
        // The short circuit skips just the test. The reset below must still run for the reactors
        // after the first veto, or their old bits would leak into the next query.
        vetoed = vetoed || (r->vetoState() & CKrEditorReactor::kVetoed);
        r->setVetoState(0);
    });
    return vetoed;
}

// The flag is OR-ed in, so a kVetoed bit that is already present survives until IsReactorVeto
// reads it. The result is true even for an empty array.
bool CKrRootExtensionImpl::AllowReactorVeto(OdEdCommandStackReactorArray& reactors)
{
    forEachEditorReactor(reactors,
                         [](CKrEditorReactor* r) { r->setVetoState(r->vetoState() | CKrEditorReactor::kVetoAllowed); });
    return true;
}

void CKrRootExtensionImpl::AddCallback(Callback callback)
{
    // The same mutex covers the callbacks and the set of dated logs, so this call waits while
    // WriteAPILog is writing its file.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callbacks.push_back(std::move(callback));
}

int CKrRootExtensionImpl::GetCallbackCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_callbacks.size());
}

CKrString CKrRootExtensionImpl::GetLogFolder() const
{
    return KrPrivateTempFolder();
}

namespace {
// Bit 0x40 (64) of the debug mode switches the log on: 65 enables it, 63 does not. Missing
// services or an OdError count as off, so that logging cannot make the logged call fail.
bool apiLogEnabled()
{
    const CKrSystemServices* services = GetKrSystemServices();
    const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (!host)
        return false;
    try {
        return (host->getDEBUGMODE() & 0x40) != 0;
    } catch (const OdError&) {
        return false;
    }
}
} // namespace

// Appends one entry to a file in the log folder and gives up silently on any obstacle. A date line
// comes before the first entry this object writes to a file, and again when the file has
// disappeared in the meantime.
void CKrRootExtensionImpl::WriteAPILog(const char* apiName, const char* logFileName, const OdString* info)
{
    if (!apiName || !logFileName || !apiLogEnabled())
        return;
    const QString fileName = QString::fromLatin1(logFileName);
    // The name must be a bare file name. A separator or a dot name would make the joined path
    // point somewhere other than directly into the log folder.
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return;
    const QString folder = GetLogFolder();
    if (folder.isEmpty())
        return;
    const QString path = folder + QLatin1Char('/') + fileName;

    QString entry;
    // The lock spans the existence check, the write and the update of m_datedLogs. Otherwise two
    // threads could both decide to write the date line, or mix their entries.
    std::lock_guard<std::mutex> lock(m_mutex);
    // A file deleted since the last entry is treated as new, so its replacement starts with a date
    // line again.
    if (!QFileInfo::exists(path))
        m_datedLogs.remove(fileName);
    const bool dateLine = !m_datedLogs.contains(fileName);
    if (dateLine)
        entry = QDateTime::currentDateTime().toString(Qt::TextDate) + QLatin1Char('\n');
    entry += QLatin1String("\tAPI Name: ") + QString::fromLatin1(apiName);
    if (info)
        entry += QLatin1String("\t\t\tMore Info: ") + *info;
    entry += QLatin1Char('\n');

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QByteArray bytes = entry.toLocal8Bit();
    // The file is marked as dated only after the whole entry was accepted. After a failed open or
    // a short write the next call tries the date line again.
    if (file.write(bytes) == bytes.size() && dateLine)
        m_datedLogs.insert(fileName);
}

// ---------------------------------------------------------------------------
// Core extension: main thread

void CKrDbCoreExtensionImpl::ExecuteInMainThread(const std::function<void()>& f)
{
    // Calling an empty std::function throws std::bad_function_call, so an empty one is dropped
    // here and never reaches the task.
    if (!f)
        return;
    // The kernel runs the task to its end before it returns, so the task may
    // refer to the callable of this call.
    KrThreadUtils::Task::StaticExecuteInMainThread([&f] { f(); });
}

// ---------------------------------------------------------------------------
// Core extension: drawings, purges and external references

OdArray<OdDbObjectId> CKrDbCoreExtensionImpl::FilterModifiedObjects(const OdArray<OdDbObjectId>& ids)
{
    return CKrModificationFilterManager::GetManager()->FilterObjects(ids);
}

void CKrDbCoreExtensionImpl::SetCurrentPlotDevice(const OdString& deviceName)
{
    CKrPlotConfigManager* manager = GetPlotConfigManager();
    // The names are compared without regard to case, so a request for "PLOT.PC3" while "plot.pc3"
    // is current does not select the device anew.
    if (manager && manager->GetCurrentDeviceName().compare(deviceName, Qt::CaseInsensitive) != 0)
        manager->SetCurrentDevice(CKrString(deviceName));
}

namespace {
// The program's database class; a plain database of the kit is none.
CKrDatabase* programDatabase(OdRxObject* database)
{
    return dynamic_cast<CKrDatabase*>(database);
}

void removeFirst(OdArray<OdDbObjectId>& ids, const OdDbObjectId& id)
{
    ids.remove(id);
}
} // namespace

// Takes out of the candidates what must survive a purge: first the ids in the program database's
// reference set, then the direct entries of the named objects dictionary. The edited array is the
// answer, as the return value is false on every path. A plain kit database skips the first step
// but still gets the second.
bool CKrDbCoreExtensionImpl::FilterPurgeIds(OdRxObject* database, OdArray<OdDbObjectId>& candidates)
{
    if (const CKrDatabase* program = programDatabase(database))
        for (const OdDbObjectId& id : program->GetReferenceSet())
            removeFirst(candidates, id);
    const OdDbDatabase* drawing = dynamic_cast<OdDbDatabase*>(database);
    const OdDbObjectId dictionaryId = drawing ? drawing->getNamedObjectsDictionaryId() : OdDbObjectId();
    if (dictionaryId.isNull())
        return false;
    const OdDbDictionaryPtr dictionary(dictionaryId.openObject());
    for (const OdDbDictionary::Entry& entry : dictionary->entries())
        removeFirst(candidates, entry.id);
    return false;
}

// Adds one to counts[i] for each reference-set id that equals candidate i. With candidates A, B, C
// and a reference set of C and D, only counts[2] rises. The array needs one element per candidate
// and is added to, not cleared, so the caller has to initialise it. As in FilterPurgeIds, the
// return value is false on every path.
bool CKrDbCoreExtensionImpl::CountHostReferences(OdRxObject* database, const OdArray<OdDbObjectId>& candidates,
                                                 OdUInt32* counts)
{
    const CKrDatabase* program = programDatabase(database);
    if (!program || !counts)
        return false;
    for (const OdDbObjectId& id : program->GetReferenceSet()) {
        unsigned index = 0;
        if (candidates.find(id, index))
            ++counts[index];
    }
    return false;
}

// For a plain kit database the name is left untouched. For a program database it is overwritten
// even when the stored name is empty, and the result is then false.
bool CKrDbCoreExtensionImpl::GetDatabaseFileName(OdRxObject* database, OdString& name)
{
    const CKrDatabase* program = programDatabase(database);
    if (!program)
        return false;
    name = program->GetFileDataName();
    return !name.isEmpty();
}

namespace {
// The full path of an external-reference drawing, empty when not found.
CKrString findXrefFile(const OdString& path, OdDbDatabase* host)
{
    // Both the target and the graph's nodes are resolved through this function, so different
    // spellings of a path can end up at the same file before they are compared.
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || path.isEmpty())
        return CKrString();
    constexpr int kXrefDrawingHint = 5;
    return services->FindFile(CKrString(path), false, host, kXrefDrawingHint);
}

// The file of a node of the xref graph: its drawing's file name when it is
// loaded, else the path of its xref block.
OdString nodeFile(const OdDbXrefGraphNode* node)
{
    if (const OdDbDatabase* drawing = node->database())
        return drawing->getFilename();
    if (node->btrId().isNull())
        return OdString();
    // Throws OdError_NotThatKindOfClass for an id of something else.
    const OdDbBlockTableRecordPtr block(node->btrId().openObject());
    return odDbXrefPathName(block->objectId());
}

// Whether a drawing reached from the node resolves to the target file.
// Each node is looked at once, so cycles of the graph end the walk too.
bool reachesFile(OdDbXrefGraphNode* start, const QFileInfo& target, OdDbDatabase* host,
                 std::unordered_set<const OdDbXrefGraphNode*>& visited)
{
    // An explicit stack replaces recursion, so a long chain of nested xrefs does not use up the
    // call stack.
    std::vector<OdDbXrefGraphNode*> pending{start};
    while (!pending.empty()) {
        OdDbXrefGraphNode* node = pending.back();
        pending.pop_back();
        // The visited set belongs to the caller and is shared by the searches from all its start
        // nodes. Skipping a node seen in an earlier search loses nothing, because that search
        // ended without a match.
        if (!node || !visited.insert(node).second)
            continue;
        const CKrString file = findXrefFile(nodeFile(node), host);
        // A drawing that cannot be found is no file of anyone's.
        if (!file.isEmpty() && QFileInfo(file) == target)
            return true;
        // Pushing in reverse order makes out(0) the next node popped, so the walk is depth first
        // in the order of the graph's edges.
        for (int i = node->numOut() - 1; i >= 0; --i)
            pending.push_back(node->out(i));
    }
    return false;
}
} // namespace

// Tells whether the drawing behind xrefBlock is reached again through its own xrefs. If the host
// attaches A, A attaches B and B attaches A, the target is A, the walk starts at B, and B's edge
// back to A gives true.
bool CKrDbCoreExtensionImpl::CheckXrefCircularReference(OdDbDatabase* host, OdDbBlockTableRecord* xrefBlock)
{
    if (!host || !xrefBlock)
        return false;
    const OdDbObjectId blockId = xrefBlock->objectId();
    const CKrString target = findXrefFile(odDbXrefPathName(blockId), host);
    OdDbXrefGraph graph;
    OdDbXrefGraph::getFrom(host, graph, false);
    OdDbXrefGraphNode* node = graph.xrefNode(blockId);
    // A block that has no node in the graph, or whose drawing cannot be found, is reported as not
    // circular, since there is nothing to compare against.
    if (!node || target.isEmpty())
        return false;
    std::unordered_set<const OdDbXrefGraphNode*> visited;
    const QFileInfo targetInfo(target);
    // The walk starts at the node's successors, because the node itself stands for the target and
    // would match at once. It is also not entered in the visited set, so an edge leading back to
    // it is still tested.
    for (int i = 0; i < node->numOut(); ++i) {
        if (reachesFile(node->out(i), targetInfo, host, visited)) {
            // The message is a courtesy: without system services the cycle is still reported
            // through the return value.
            if (CKrSystemServices* services = GetKrSystemServices())
                services->WriteMessage(CKrString(QCoreApplication::translate(
                                                     "CKrDatabase", "Error: Xref \"%1\" contains circular reference")
                                                     .arg(xrefBlock->getName())),
                                       nullptr);
            return true;
        }
    }
    return false;
}

// Loads only applications that are already in the program's application list; an unknown path
// gives false and nothing is loaded. An application that is loaded already counts as success.
bool CKrDbCoreExtensionImpl::LoadApplication(OdString fileName)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || fileName.isEmpty())
        return false;
    CKrApplications& applications = services->GetApplications();
    // Both paths are brought to native separators, so that on Windows "C:/apps/tool.dll" finds an
    // entry stored with backslashes.
    const QString wanted = QDir::toNativeSeparators(fileName);
    CKrAppInfo* app = nullptr;
    for (int i = 0; i < applications.GetAppInfoCount() && !app; ++i) {
        CKrAppInfo* candidate = applications.GetAppInfo(i);
        // File names differ in letter case on this platform.
        if (candidate && QDir::toNativeSeparators(candidate->GetModulePath()) == wanted)
            app = candidate;
    }
    if (!app)
        return false;
    if (app->IsLoaded())
        return true;
    bool loaded = false;
    // The lambda writes to the local variable by reference. This depends on the call not returning
    // before the task has finished.
    KrThreadUtils::Task::StaticExecuteInMainThread([&] { loaded = applications.LoadApp(*app); });
    // The loader's result alone is not enough; the application's own state has to confirm it.
    return loaded && app->IsLoaded();
}

// ---------------------------------------------------------------------------
// Core extension: state and forwarding

void CKrDbCoreExtensionImpl::BeginGroupEcho()
{
    // The depth goes up on every call, but the word is echoed only on the step from 0 to 1. Begin,
    // Begin, End, End prints it once.
    if (m_groupEchoDepth++ == 0)
        if (CKrSystemServices* services = GetKrSystemServices())
            services->WriteToCommandLine(CKrString(QCoreApplication::translate("CKrDatabase", "GROUP")), nullptr);
}

void CKrDbCoreExtensionImpl::EndGroupEcho()
{
    // Every call must match an earlier BeginGroupEcho. At a depth of -1 the next outermost group
    // would not see 0 and would print nothing.
    --m_groupEchoDepth;
}

void CKrDbCoreExtensionImpl::NotifyLayoutToBeActivated(OdRxObject* reactor, const OdString& layoutName,
                                                       const OdDbObjectId& layoutId)
{
    // A reactor that is not the program's own layout reactor is passed over without an error;
    // NotifyLayoutActivated does the same.
    if (CKrLayoutManagerReactor* r = CKrLayoutManagerReactor::cast(reactor))
        r->layoutToBeActivated(layoutName, layoutId);
}

void CKrDbCoreExtensionImpl::NotifyLayoutActivated(OdRxObject* reactor, const OdString& layoutName,
                                                   const OdDbObjectId& layoutId)
{
    if (CKrLayoutManagerReactor* r = CKrLayoutManagerReactor::cast(reactor))
        r->layoutActivated(layoutName, layoutId);
}

// Works in two steps: find the id of the active viewport, then ask the program database for its
// view. Model space takes the "*Active" entry of the viewport table, paper space goes through the
// block's layout. A missing viewport gives null, but a database that is not the program's class
// throws, even when no viewport was found.
OdSmartPtr<OdGsView> CKrDbCoreExtensionImpl::GetActiveViewportGsView(OdDbDatabase* database, bool modelSpace)
{
    if (!database)
        return OdSmartPtr<OdGsView>();
    // A drawing without the table, block or layout has no active viewport.
    const auto open = [](const OdDbObjectId& id) { return id.isNull() ? OdDbObjectPtr() : id.openObject(); };
    OdDbObjectId viewport;
    if (modelSpace) {
        const OdSmartPtr<OdDbSymbolTable> table(open(database->getViewportTableId()));
        if (table)
            viewport = table->getAt(OdString("*Active"));
    } else {
        const OdDbBlockTableRecordPtr paper(open(database->getPaperSpaceId()));
        const OdSmartPtr<OdDbLayout> layout(paper ? open(paper->getLayoutId()) : OdDbObjectPtr());
        if (layout)
            viewport = layout->activeViewportId();
    }
    CKrDatabase* program = programDatabase(database);
    if (!program)
        throw OdError_NotThatKindOfClass(database->isA(), CKrDatabase::desc());
    // The program database answers the views of its document's device;
    // a database that cannot has none.
    const auto* views = dynamic_cast<const CKrViewportViews*>(program);
    return views && !viewport.isNull() ? views->GetViewportView(viewport) : OdSmartPtr<OdGsView>();
}

bool CKrDbCoreExtensionImpl::IsDynamicDimension(OdDbEntityPtr entity)
{
    const OdDbDimension* dimension = OdDbDimension::cast(entity.get());
    return dimension && dimension->isDynamicDimension();
}

void CKrDbCoreExtensionImpl::SetTableHasClonedBlock(OdDbObjectPtr table, bool cloned)
{
    krSetHasClonedBlock(OdDbTablePtr::checked(table.get()), cloned);
}

OdDbTablePtr CKrDbCoreExtensionImpl::CastToTable(OdDbBlockReferencePtr reference)
{
    // A table is a special kind of block reference, so this cast succeeds for a real table and
    // gives null for an ordinary insert.
    return OdDbTablePtr(OdDbTable::cast(reference.get()));
}

OdRxObjectPtr CKrDbCoreExtensionImpl::ForwardIntegerCall(OdRxObject* object, int value)
{
    // Objects that do not implement the forwarding interface give a null result here, and likewise
    // in ForwardQueryCall.
    auto* target = dynamic_cast<OdDbCoreForwardTarget*>(object);
    return target ? target->forwardedCall(value) : OdRxObjectPtr();
}

OdRxObjectPtr CKrDbCoreExtensionImpl::ForwardQueryCall(OdRxObject* object)
{
    auto* target = dynamic_cast<OdDbCoreForwardTarget*>(object);
    return target ? target->forwardedQuery() : OdRxObjectPtr();
}

OdStreamBufPtr CKrDbCoreExtensionImpl::ForwardFileBufCall(OdStreamBuf* stream)
{
    const CKrFileBuf* buffer = CKrFileBuf::cast(stream);
    return buffer ? buffer->FileStream() : OdStreamBufPtr();
}

OdResult CKrDbCoreExtensionImpl::ForwardAuditDualDimPlaceholder(OdDbDatabase* database, OdDbAuditInfo* auditInfo)
{
    CKrDbExtension* entityHook = GetKrDbExtension();
    // eNotImplemented tells the caller that no entity hook is registered, which is the case before
    // InstallKrExtensions and after RemoveKrExtensions.
    return entityHook ? entityHook->AuditDualDimPlaceholder(database, auditInfo) : eNotImplemented;
}

// The points are copied, so the caller may release its array after the call. A count of 0 or a
// null pointer empties the stored list.
void CKrDbCoreExtensionImpl::SetPointList(OdUInt32 count, const OdGePoint2d* points)
{
    if (count == 0 || !points) {
        m_points.clear();
        return;
    }
    m_points.assign(points, points + count);
}

namespace {
// The returned raw pointer is the module object itself, seen through its reactor interface. The
// holder carries the reference that keeps it alive, so it must outlive every use of the result;
// both callers keep it in a local for the length of the call.
CKrBimEventReactor* bimReactor(OdRxModulePtr& holder)
{
    holder = odrxDynamicLinker()->getModule(OdString("KrBIM"));
    return dynamic_cast<CKrBimEventReactor*>(holder.get());
}
} // namespace

OdRxObjectPtr CKrDbCoreExtensionImpl::ForwardToBimReactor(OdRxObject* value, int first, int second)
{
    OdRxModulePtr module;
    CKrBimEventReactor* reactor = bimReactor(module);
    return reactor ? reactor->OnBimEvent(value, first, second) : OdRxObjectPtr();
}

OdRxObjectPtr CKrDbCoreExtensionImpl::ForwardToBimReactorSingle(OdRxObject* value)
{
    OdRxModulePtr module;
    CKrBimEventReactor* reactor = bimReactor(module);
    return reactor ? reactor->OnBimEvent(value) : OdRxObjectPtr();
}

// ---------------------------------------------------------------------------
// Core extension: object changes, graphics cache and previews

void CKrDbCoreExtensionImpl::OnObjectChange(OdInt64 /*before*/, const OdDbObject* object, OdInt64 /*after*/)
{
    // The kit's objects here have no SDK-side handler to tell.
    if (object)
        CKrObjectCache::Reset(object);
}

void CKrDbCoreExtensionImpl::ResetObjectCache(OdInt64 /*value*/, const OdDbObject* object)
{
    CKrObjectCache::Reset(object);
}

// Answers from the graphics cache alone and computes nothing. eNotApplicable means that the cache
// has no usable answer, kOdNullExtents that it knows the entity to be empty. In both cases the
// caller's extents stay as they were; they are overwritten before the last check, so an invalid
// box is handed out together with its error code.
OdResult CKrDbCoreExtensionImpl::GetCachedExtents(const OdDbObject* object, OdGeExtents3d& extents)
{
    const auto* entity = OdDbEntity::cast(const_cast<OdDbObject*>(object));
    const OdGsCacheNode* node = entity ? entity->gsNode() : nullptr;
    if (!node || !node->extentsValid())
        return eNotApplicable;
    if (node->extentsNull())
        return kOdNullExtents;
    extents = node->extents();
    return extents.isValidExtents() ? eOk : kOdInvalidExtents;
}

// Gives the preview the device's proportions by keeping one side and recomputing the other. For
// 256 x 256 on a 1920 x 1080 device the height becomes 256 * 1080 / 1920 + 1 = 145. On a 1080 x
// 1920 device the height stays and the width becomes 145.
void KrFitPreviewSize(int& width, int& height, int deviceWidth, int deviceHeight)
{
    // A device without area (a minimised window) has no shape to fit to.
    if (deviceWidth <= 0 || deviceHeight <= 0 || width <= 0 || height <= 0)
        return;
    const double w = deviceWidth, h = deviceHeight;
    // A square device takes this branch. Adding 1.0 before the truncation keeps the side at 1 or
    // more even for extreme shapes, and the cap is needed because converting a double beyond the
    // int range is undefined.
    if (w + 1e-10 >= h)
        height = int(std::min(double(width) * h / w + 1.0, double(std::numeric_limits<int>::max())));
    else
        width = int(std::min(double(height) * w / h + 1.0, double(std::numeric_limits<int>::max())));
}

namespace {
std::mutex g_deviceQueryMutex;
CKrDbCoreExtensionImpl::DeviceSizeQuery g_deviceQuery;

} // namespace

void CKrDbCoreExtensionImpl::SetDeviceSizeQuery(DeviceSizeQuery query)
{
    std::lock_guard<std::mutex> lock(g_deviceQueryMutex);
    // The query is shared by all core hook objects and replaces the previous one. An empty
    // function turns the fitting off, and CreatePreviewImage then uses the requested size.
    g_deviceQuery = std::move(query);
}

void SetKrDeviceSizeQuery(std::function<bool(const OdDbDatabase* database, int& width, int& height)> query)
{
    CKrDbCoreExtensionImpl::SetDeviceSizeQuery(std::move(query));
}

namespace {
// The picture of model space's entities that the system services draw
// (RenderViewToImage, without draw information: the entities' extents with a
// margin, on the profile's background); null without the services or when
// they cannot draw it.
OdSmartPtr<OdGiRasterImage> KrServicesPicture(OdDbDatabase* database, int width, int height)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return OdSmartPtr<OdGiRasterImage>();
    try {
        const OdDbObjectPtr block = database->getModelSpaceId().openObject(OdDb::kForRead);
        const auto* model = OdDbBlockTableRecord::cast(block.get());
        if (!model)
            return OdSmartPtr<OdGiRasterImage>();
        // The array passed to the renderer holds bare pointers. These smart pointers keep the
        // opened entities alive until the picture is done; without them an entity could be
        // released at the end of its loop pass.
        std::vector<OdDbObjectPtr> held;
        OdArray<const OdGiDrawable*> entities;
        for (const OdDbObjectId& id : model->entityIds()) {
            OdDbObjectPtr object = id.openObject(OdDb::kForRead);
            if (const auto* drawable = dynamic_cast<const OdGiDrawable*>(object.get())) {
                entities.append(drawable);
                held.push_back(object);
            }
        }
        OdSmartPtr<OdGiRasterImage> image =
            services->RenderViewToImage(unsigned(width), unsigned(height), database, entities, nullptr);
        // The picture counts only if its pixels can be reached and are not null. Any other result
        // is turned into null, so that the caller falls back to the kit's own picture.
        const auto* access = dynamic_cast<const CKrRasterImageAccess*>(image.get());
        if (!access || access->GetImage().isNull())
            return OdSmartPtr<OdGiRasterImage>();
        return image;
    } catch (const OdError&) {
        return OdSmartPtr<OdGiRasterImage>();
    }
}
} // namespace

OdSmartPtr<OdGiRasterImage> CKrDbCoreExtensionImpl::CreatePreviewImage(OdDbDatabase* database, int width, int height)
{
    if (!database)
        return OdSmartPtr<OdGiRasterImage>();
    DeviceSizeQuery query;
    {
        std::lock_guard<std::mutex> lock(g_deviceQueryMutex);
        // The query is copied under the lock and run outside it. A query that takes long, or that
        // itself calls SetDeviceSizeQuery, therefore cannot block on this mutex.
        query = g_deviceQuery;
    }
    int deviceWidth = 0, deviceHeight = 0;
    // If the query is missing or returns false, the requested size is kept as it is.
    if (query && query(database, deviceWidth, deviceHeight))
        KrFitPreviewSize(width, height, deviceWidth, deviceHeight);
    if (width <= 0 || height <= 0)
        return OdSmartPtr<OdGiRasterImage>();
    // The system services draw model space's entities at their extents;
    // without them, or when they draw nothing, the kit's own picture of
    // model space at its extents, on no background (the thumbnail puts one
    // under it), in the colours of the model background.
    if (OdSmartPtr<OdGiRasterImage> drawn = KrServicesPicture(database, width, height))
        return drawn;
    const QColor background = KrWindowBackground(true);
    OdGsPictureOptions options;
    options.background = ODRGB(OdUInt8(background.red()), OdUInt8(background.green()), OdUInt8(background.blue()));
    options.transparent = true;
    const QImage picture = odgsPicture(database, QSize(width, height), options);
    if (picture.isNull())
        return OdSmartPtr<OdGiRasterImage>();
    const OdRxRasterImageFactory factory = odrxGetRasterImageFactory();
    const OdRxObjectPtr object = factory ? factory() : OdRxObjectPtr();
    OdSmartPtr<OdGiRasterImage> image = OdSmartPtr<OdGiRasterImage>::checked(object.get());
    auto* access = dynamic_cast<CKrRasterImageAccess*>(image.get());
    // An image object that cannot be filled is a programming error and throws, whereas having no
    // factory or no image at all just gives null.
    if (image && !access)
        throw OdError_NotThatKindOfClass(image->isA(), OdGiRasterImage::desc());
    if (!access)
        return OdSmartPtr<OdGiRasterImage>();
    access->Fill(picture.convertToFormat(QImage::Format_ARGB32), 4);
    return image;
}

// ---------------------------------------------------------------------------
// Root-database extension

CKrTTFDatabase* CKrDbRootExtensionImpl::fonts() const
{
    // The flag separates "no override" from "overridden with null". In the second case null is
    // returned and the lookups give their defaults, without turning to the shared instance.
    return m_fontsSet ? m_fonts : CKrTTFDatabase::instance();
}

// Tries the descriptor as given, then with the file name put in, and accepts a style only if it
// comes from this very file. The result 0 is also the index of the first face, so the caller
// cannot tell a failed lookup from that face.
int CKrDbRootExtensionImpl::GetTtcFaceIndex(const OdString& fileName, const OdTtfDescriptor& descriptor)
{
    if (!fileName.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive))
        return 0;
    const CKrTTFDatabase* database = fonts();
    if (!database)
        return 0;
    // The family may be found in a different file, whose face index would mean nothing for this
    // collection; hence the check of the file.
    if (const CKrTTFStylePtr style = database->findByDescriptor(descriptor, true))
        if (style->isFromFile(fileName))
            return style->faceIndex();
    OdTtfDescriptor withFile = descriptor;
    withFile.setFileName(fileName);
    const CKrTTFStylePtr style = database->findByDescriptor(withFile, true);
    return style && style->isFromFile(fileName) ? style->faceIndex() : 0;
}

// Looks the font up by its descriptor and, if that fails and no typeface was given, by a typeface
// derived from the file name. The two output arguments are written only after a style was found,
// so they are unchanged when the result is false.
bool CKrDbRootExtensionImpl::ResolveTtfDescriptor(const OdTtfDescriptor& descriptor, OdTtfDescriptor& resolved,
                                                  OdString& path)
{
    const CKrTTFDatabase* database = fonts();
    if (!database)
        return false;
    CKrTTFStylePtr style = database->findByDescriptor(descriptor, false);
    if (!style) {
        const QString file = descriptor.fileName();
        if (!descriptor.typeface().isEmpty() || file.isEmpty())
            return false;
        QString typeface;
        // A name without a dot is taken as the typeface itself. "arial.ttf" becomes "arial", while
        // "simplex.shx" is refused because its last four characters are neither .TTF nor .TTC.
        if (!file.contains(QLatin1Char('.'))) {
            typeface = file;
        } else {
            const QString extension = file.right(4).toUpper();
            if (extension != QLatin1String(".TTF") && extension != QLatin1String(".TTC"))
                return false;
            typeface = file.left(file.size() - 4);
        }
        OdTtfDescriptor named = descriptor;
        named.setTypeFace(OdString(typeface));
        style = database->findByDescriptor(named, false);
        if (!style)
            return false;
    }
    // Has to be read before anything is written: both arguments may be the same object, and after
    // setTypeFace the typeface would no longer be empty.
    const bool hadTypeface = !descriptor.typeface().isEmpty();
    if (&resolved != &descriptor)
        resolved = descriptor;
    resolved.setFileName(OdString(style->fileName()));
    resolved.setTypeFace(OdString(style->typeface()));
    // A caller that named a typeface keeps its own bold, italic and pitch settings; otherwise they
    // are taken from the style that was found.
    if (!hadTypeface) {
        resolved.setBold(style->isBold());
        resolved.setItalic(style->isItalic());
        resolved.setPitchAndFamily(style->pitchAndFamily());
    }
    path = OdString(style->fullPath());
    return true;
}

OdString CKrDbRootExtensionImpl::GetDefaultFontFamily()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Qt's font database needs a GUI application object. In a console process the answer is an
    // empty string and QFontDatabase is never constructed.
    if (!app || !app->inherits("QGuiApplication"))
        return OdString();
    return OdString(QFontDatabase().font(QStringLiteral("MS Shell Dlg 2"), QString(), 12).family());
}

void CKrDbRootExtensionImpl::SetMaxCircleSides(const OdGsClientViewInfo* viewInfo)
{
    if (!viewInfo || viewInfo->viewportObjectId.isNull())
        return;
    OdDbObjectPtr object;
    if (viewInfo->viewportObjectId.openObject(object, OdDb::kForWrite) != eOk || !object)
        return;
    OdSmartPtr<OdDbViewport>::checked(object.get())->setCircleSides(20000);
}

// The flags are written only when a simplification applies, so the caller must preset them, and
// either pointer may be null. The return value is true on every path.
bool CKrDbRootExtensionImpl::QueryHatchSimplification(OdRxObject* object, double scale, bool* drawSolid,
                                                      bool* gradient)
{
    if (!object)
        return true;
    const OdDbHatchPtr hatch = OdDbHatchPtr::checked(object);
    if (hatch->isGradient()) {
        OdCmEntityColor first, second;
        hatch->getGradientColors(first, second);
        // A gradient between two equal colours looks like a plain fill, so it is drawn as one.
        // With different colours both flags stay as the caller set them.
        if (first == second) {
            if (gradient)
                *gradient = false;
            if (drawSolid)
                *drawSolid = true;
        }
    } else if (!hatch->isSolidFill()) {
        const OdHatchPattern& lines = hatch->getRawPattern();
        CKrDbExtension* entityHook = GetKrDbExtension();
        // Class 0 at this scale is the one that turns a line pattern into a solid fill. Without an
        // entity hook the pattern is left alone.
        if (entityHook && entityHook->ClassifyHatchPattern(&lines, scale) == 0 && drawSolid)
            *drawSolid = true;
    }
    return true;
}

OdDbHatchPtr CKrDbRootExtensionImpl::CreateSolidHatch(OdRxObject* object)
{
    try {
        const OdDbHatchPtr hatch = OdDbHatchPtr::checked(object);
        if (!hatch)
            return OdDbHatchPtr();
        // The pattern is changed on a clone, so the hatch that was passed in keeps its own. Any
        // OdError on the way is turned into a null result.
        OdDbHatchPtr clone = hatch->clone();
        clone->setPattern(OdDbHatch::kPreDefined, OdString("SOLID"));
        return clone;
    } catch (const OdError&) {
        return OdDbHatchPtr();
    }
}

// The result tells the caller whether a nested range was opened, and so whether an
// EndNestedProgress call is due. The range has one step per child of the block.
bool CKrDbRootExtensionImpl::BeginBlockProgress(OdRxObject* object)
{
    if (!GetKrDbExtension() || !object)
        return false;
    const auto* block = OdDbBlockTableRecord::cast(object);
    if (!block)
        return false;
    BeginNestedProgress(CKrDbExtension::GetBlockChildCount(block));
    return true;
}

void CKrDbRootExtensionImpl::BeginNestedProgress(int count)
{
    // The count is captured by value, so the lambda does not depend on this function's parameter
    // staying alive.
    KrThreadUtils::Task::UpdateStaticProgressor(
        [count](KrProgressorUtils::Progressor& p) { p.BeginNestedRange(count); });
}

void CKrDbRootExtensionImpl::EndNestedProgress()
{
    KrThreadUtils::Task::UpdateStaticProgressor([](KrProgressorUtils::Progressor& p) { p.EndNestedRange(); });
}

void CKrDbRootExtensionImpl::MeterProgress()
{
    KrThreadUtils::Task::UpdateStaticProgressor([](KrProgressorUtils::Progressor& p) { p.Meter(); });
}

// ---------------------------------------------------------------------------
// Geometry extension

double CKrGeExtensionImpl::GetEllipseArcLength(const OdGeEllipArc3d& arc)
{
    using namespace boost::math::policies;
    // Errors become NaN (or infinity) here; nothing is thrown to the kit.
    using Quiet = policy<domain_error<ignore_error>, overflow_error<ignore_error>, evaluation_error<ignore_error>,
                         pole_error<ignore_error>>;
    double a = arc.majorRadius(), b = arc.minorRadius();
    const double t0 = arc.startAng(), t1 = arc.endAng();
    // NaN marks input that has no length, in line with the error policy above, and keeps
    // infinities out of the ratios below.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(t0) || !std::isfinite(t1))
        return std::numeric_limits<double>::quiet_NaN();
    a = std::fabs(a);
    b = std::fabs(b);
    constexpr double kHalfPi = 1.5707963267948966;
    // With phi = pi/2 - t the speed along the curve is a * sqrt(1 - k² sin² phi), so the length is
    // a times a difference of elliptic integrals of the second kind. For a circle of radius 2 from
    // 0 to pi/2, k is 0, the integral equals phi, and the length is 2 * pi/2 = 3.14159.
    double phi0 = kHalfPi - t0, phi1 = kHalfPi - t1, factor = a, k = 0.0;
    if (b <= a) {
        // When both radii are 0 the ratio would be 0/0. The modulus is then set to 0, and the
        // factor 0 makes the length 0.
        k = a > 0.0 ? std::sqrt(1.0 - (b * b) / (a * a)) : 0.0;
    } else {
        // x = a cos t, y = b sin t with b > a is the same curve measured
        // from the other axis: modulus sqrt(1 - a²/b²), factor b, and the
        // angles without the quarter-turn shift.
        k = std::sqrt(1.0 - (a * a) / (b * b));
        factor = b;
        phi0 = t0;
        phi1 = t1;
    }
    // A flat ellipse (one radius 0, modulus 1) is a segment walked to and
    // fro: E(phi, 1) grows by 2 every half turn, which the library's
    // closed form for modulus 1 (sin phi) does not give past a quarter.
    const auto integral = [k](double phi) {
        if (k < 1.0)
            return boost::math::ellint_2(k, phi, Quiet());
        // Counts the half turns, rounded to the nearest, and leaves a rest within a quarter turn.
        // For a = 2, b = 0 and angles 0 to pi, phi runs from pi/2 to -pi/2: the first gives 2 * 1
        // + sin(-pi/2) = 1, the second -1. The difference of 2 times the factor 2 is 4, the
        // segment from 2 to -2.
        const double turns = std::floor((std::fabs(phi) + kHalfPi) / (2.0 * kHalfPi));
        const double rest = std::fabs(phi) - turns * 2.0 * kHalfPi;
        return std::copysign(2.0 * turns + std::sin(rest), phi);
    };
    const double e1 = integral(phi1);
    const double e0 = integral(phi0);
    // The absolute value makes the length independent of the direction of the arc, and is needed
    // anyway because phi falls as t rises in the first case.
    return std::fabs(e1 - e0) * factor;
}

bool CKrGeExtensionImpl::GetClosestPointOnEllipse3d(const OdGeEllipArc3d& arc, const OdGePoint3d& point,
                                                    OdGePoint3d& closest, const OdGeTol& tolerance)
{
    return KrCurvesHelper::GetClosestPointTo(arc, point, closest, tolerance);
}
