// Undo and redo of in-place reference and block editing: the records
// kUndoRefEditState to kUndoBlockEditorState of the program's database.
// Each replay reads its whole record and checks that the document, the
// edit stacks and the edit it needs are there before it changes anything;
// when one is missing it throws OdError(eNotApplicable), which the
// dispatch reports, and the record is skipped. Each written back record
// has its direction turned, so that replaying it takes the other way.
#include "KrDatabaseImpl.h"
#include "KrCustBlockUtils.h"
#include "KrDocumentManager.h"
#include "KrGsModel.h"
#include "KrHistoryStack.h"
#include "KrHostAppServices.h"
#include "KrInPlaceEditing.h"
#include "KrProfileManager.h"
#include "KrSystemServices.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbFiler.h"
#include "OdDbSymbolTables.h"
#include "OdDbXrefGraph.h"
#include <QCoreApplication>
#include <algorithm>

namespace {
[[noreturn]] void skipRecord(const char* why)
{
    throw OdError(eNotApplicable, OdString(QCoreApplication::translate("CKrDatabaseImpl", why)));
}


CKrHostAppServices* hostServices()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (!host)
        skipRecord("there are no host services for the edit's names");
    return host;
}

CKrHistoryStack* stackOf(const CKrDatabaseImpl* database, const char* name)
{
    CKrDatabaseHistory* history = database->GetDatabaseHistory();
    return history ? history->GetHistory(CKrString(QLatin1String(name))) : nullptr;
}

void moveTop(CKrHistoryStack* from, CKrHistoryStack* to)
{
    to->Push(from->Top());
    from->Pop();
}

// count ids of the record; a negative count or one that the record cannot
// hold is a damaged record.
std::vector<OdDbObjectId> readIds(OdDbDwgFiler* filer, OdInt32 count)
{
    if (count < 0)
        skipRecord("the record's count of objects is negative");
    std::vector<OdDbObjectId> ids;
    ids.reserve(std::size_t(std::min<OdInt32>(count, 4096)));
    for (OdInt32 i = 0; i < count; ++i)
        ids.push_back(filer->rdSoftPointerId());
    return ids;
}

void writeIds(OdDbDwgFiler* filer, const std::vector<OdDbObjectId>& ids)
{
    filer->wrInt32(OdInt32(ids.size()));
    for (const OdDbObjectId& id : ids)
        filer->wrSoftPointerId(id);
}

// The undo filer of the database with a record of id begun, or null when
// undo is not recorded.
OdDbUndoFiler* beginWriteBack(CKrDatabaseImpl* database, OdInt16 id)
{
    database->assertWriteEnabled(false, true);
    OdDbUndoFiler* filer = database->undoFiler();
    if (filer) {
        filer->wrClass(OdDbDatabase::desc());
        filer->wrInt16(id);
    }
    return filer;
}

CKrPreferencesDisplay* displayPreferences()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        return profile ? profile->GetPreferences().GetDisplay() : nullptr;
    } catch (const OdError&) {
        return nullptr; // no profile manager
    }
}

// The background of a window that shows the database normally.
OdUInt32 normalBackground(const CKrDatabaseImpl* database)
{
    CKrPreferencesDisplay* display = displayPreferences();
    if (!display)
        return 0;
    return OdUInt32(database->getTILEMODE() ? display->GetGraphicsWinModelBackgrndColor()
                                            : display->GetGraphicsWinLayoutBackgrndColor());
}

OdUInt32 refEditBackground()
{
    CKrPreferencesDisplay* display = displayPreferences();
    return display ? OdUInt32(display->GetRefeditBackgrndColor()) : 0u;
}

void setBackground(CKrDocument* document, OdUInt32 colour)
{
    if (CKrInPlaceEditView* view = KrGetInPlaceEditView())
        view->SetBackground(document, colour);
}

// The block of that name (letter case ignored, erased ones left out) in the
// drawing's block table; a drawing without one is searched for its blocks.
OdDbObjectId blockNamed(OdDbDatabase* database, const OdString& name)
{
    const OdDbObjectId tableId = database->getBlockTableId();
    if (!tableId.isNull()) {
        OdDbObjectPtr object = tableId.openObject(OdDb::kForRead);
        const auto* table = object ? OdDbSymbolTable::cast(object.get()) : nullptr;
        return table ? table->getAt(name) : OdDbObjectId();
    }
    for (const OdDbObjectId& id : database->objectIds(OdDbBlockTableRecord::desc())) {
        OdDbObjectPtr object = id.openObject(OdDb::kForRead);
        const auto* block = object ? OdDbBlockTableRecord::cast(object.get()) : nullptr;
        if (block && block->getName().compare(name, Qt::CaseInsensitive) == 0)
            return id;
    }
    return OdDbObjectId();
}

// The block that the edit changes. For an external reference whose block
// is not the reference's own, the block of that name in the external
// drawing (remembered in the settings); else the edit's block, or, for a
// reference edit of a dynamic block, the block that its reference shows.
OdDbObjectId blockOfEdit(CKrRefEditBlockState* state, const OdString& name, bool referenceEdit)
{
    if (!state)
        return OdDbObjectId();
    if (state->IsXref() && state->GetXrefBlockId() != state->GetBlockId()) {
        const OdDbObjectId xrefBlock = state->GetXrefBlockId();
        OdDbDatabase* external = xrefBlock.isNull() ? nullptr : odDbXrefDatabase(xrefBlock);
        const OdDbObjectId block = external ? blockNamed(external, name) : OdDbObjectId();
        state->SetBlockId(block);
        return block;
    }
    OdDbObjectId block = state->GetBlockId();
    if (referenceEdit && state->IsDynBlock() && !state->GetBlockReferenceId().isNull()) {
        OdDbObjectPtr object = state->GetBlockReferenceId().openObject(OdDb::kForRead);
        if (const auto* reference = object ? OdDbBlockReference::cast(object.get()) : nullptr)
            block = reference->blockTableRecord();
    }
    return block;
}

void updateFlags(CKrDatabaseImpl* database, const std::vector<OdDbObjectId>& ids, OdUInt32 add, OdUInt32 remove)
{
    if (CKrGsModel* model = database->GetGsModel())
        model->UpdateObjectFlags(ids, add, remove);
}
} // namespace

void CKrDatabaseImpl::ReplayInPlaceEdit(OdInt16 id, OdDbDwgFiler* filer)
{
    switch (id) {
    case kUndoRefEditState:
        return ReplayRefEditState(filer);
    case kUndoRefEditObjects:
        return ReplayRefEditObjects(filer);
    case kUndoRefEditTranslation:
        return ReplayRefEditTranslation(filer);
    case kUndoXrefObjectFlags:
        return ReplayXrefObjectFlags(filer);
    case kUndoBlockEditorState:
        return ReplayBlockEditorState(filer);
    default:
        return;
    }
}

void CKrDatabaseImpl::ReplayRefEditState(OdDbDwgFiler* filer)
{
    CKrDocument* document = KrFindDocumentOfDatabase(this);
    CKrHistoryStack* active = stackOf(this, "REFEDIT");
    CKrHistoryStack* undone = stackOf(this, "REFEDITUNDO");
    const bool direction = filer->rdBool();
    const bool fixed = filer->rdBool();
    const OdString referenceName = filer->rdString();
    const OdString blockEditorName = filer->rdString();
    const std::vector<OdDbObjectId> ids = readIds(filer, filer->rdInt32());
    if (!document)
        skipRecord("the drawing has no document");
    if (!active || !undone)
        skipRecord("the drawing has no reference-edit stacks");
    CKrHistoryStack* holder = direction && !fixed ? undone : active;
    if (!holder->Top())
        skipRecord("the reference edit is not on its stack");
    CKrHostAppServices* host = hostServices();

    const OdDbObjectId block = blockOfEdit(KrRefEditBlockStateOf(holder->Top()), referenceName, true);
    OdUInt32 colour = normalBackground(this);
    CKrInPlaceEditView* view = KrGetInPlaceEditView();
    OdUInt32 add = 0, remove = 0;
    if (direction != fixed) {
        // Into the edit again.
        if (!fixed)
            moveTop(undone, active);
        host->setREFEDITNAME(referenceName);
        host->setBEDITNAME(blockEditorName);
        if (view)
            view->SetWorkingSelection(document, ids);
        add = 8;
        colour = refEditBackground();
    } else {
        // Out of the edit.
        host->setREFEDITNAME(OdString());
        host->setBEDITNAME(OdString());
        if (!fixed)
            moveTop(active, undone);
        if (view)
            view->ClearWorkingSelection(document);
        remove = 8;
    }
    setBackground(document, colour);
    updateFlags(this, {block}, add, remove);

    if (OdDbUndoFiler* out = beginWriteBack(this, kUndoRefEditState)) {
        out->wrBool(!direction);
        out->wrBool(fixed);
        out->wrString(referenceName);
        out->wrString(blockEditorName);
        writeIds(out, ids);
    }
}

void CKrDatabaseImpl::ReplayRefEditObjects(OdDbDwgFiler* filer)
{
    CKrHistoryStack* active = stackOf(this, "REFEDIT");
    const bool remove = filer->rdBool();
    const std::vector<OdDbObjectId> ids = readIds(filer, filer->rdInt32());
    CKrRefEditBlockState* edit = active ? KrRefEditBlockStateOf(active->Top()) : nullptr;
    if (!edit)
        skipRecord("no reference edit is open");
    for (const OdDbObjectId& id : ids) {
        if (remove) {
            edit->RemoveObject(id);
        } else {
            OdDbObjectPtr object;
            if (id.openObject(object, OdDb::kForRead) == eOk && object)
                edit->AppendObject(object.get(), false);
        }
    }
    if (OdDbUndoFiler* out = beginWriteBack(this, kUndoRefEditObjects)) {
        out->wrBool(!remove);
        writeIds(out, ids);
    }
}

void CKrDatabaseImpl::ReplayRefEditTranslation(OdDbDwgFiler* filer)
{
    CKrHistoryStack* active = stackOf(this, "REFEDIT");
    const OdGeVector3d translation = filer->rdVector3d();
    CKrRefEditBlockState* edit = active ? KrRefEditBlockStateOf(active->Top()) : nullptr;
    if (!edit)
        skipRecord("no reference edit is open");
    const OdGeVector3d replaced = edit->GetBaseTranslation();
    edit->SetBaseTranslation(translation);
    if (OdDbUndoFiler* out = beginWriteBack(this, kUndoRefEditTranslation))
        out->wrVector3d(replaced);
}

void CKrDatabaseImpl::ReplayXrefObjectFlags(OdDbDwgFiler* filer)
{
    const bool clear = filer->rdBool();
    const OdInt32 count = filer->rdInt32();
    void* const address = filer->rdAddress();
    if (!address)
        return;
    if (count < 0)
        skipRecord("the record's count of objects is negative");
    // The objects belong to the other drawing: their ids travel as handles
    // (what a soft pointer id is on file) and are looked up there.
    std::vector<OdDbHandle> handles;
    handles.reserve(std::size_t(std::min<OdInt32>(count, 4096)));
    for (OdInt32 i = 0; i < count; ++i)
        handles.push_back(filer->rdHandle());
    // The address is only looked up among the drawings alive now: one that
    // is gone (an unloaded external drawing) is never reached.
    CKrDatabaseImpl* other = FindLiveDatabase(address);
    if (!other)
        skipRecord("the drawing of the objects is gone");
    std::vector<OdDbObjectId> ids;
    for (const OdDbHandle& handle : handles) {
        const OdDbObjectId id = handle.isNull() ? OdDbObjectId() : other->getOdDbObjectId(handle);
        if (!id.isNull())
            ids.push_back(id);
    }
    updateFlags(other, ids, clear ? 0u : 32u, clear ? 32u : 0u);
    if (OdDbUndoFiler* out = beginWriteBack(this, kUndoXrefObjectFlags)) {
        out->wrBool(!clear);
        out->wrInt32(OdInt32(handles.size()));
        out->wrAddress(address);
        for (const OdDbHandle& handle : handles)
            out->wrHandle(handle);
    }
}

void CKrDatabaseImpl::ReplayBlockEditorState(OdDbDwgFiler* filer)
{
    CKrDocument* document = KrFindDocumentOfDatabase(this);
    CKrHistoryStack* active = stackOf(this, "BEDIT");
    CKrHistoryStack* undone = stackOf(this, "BEDITUNDO");
    const bool direction = filer->rdBool();
    const bool fixed = filer->rdBool();
    const bool switching = filer->rdBool();
    const OdString name = filer->rdString();
    if (!document)
        skipRecord("the drawing has no document");
    if (!active || !undone)
        skipRecord("the drawing has no block-editor stacks");
    CKrHostAppServices* host = hostServices();
    CKrCustBlockUtils* blocks = CKrCustBlockUtils::Get();
    OdString writtenName = name;

    if (switching) {
        const OdString current = host->getBEDITNAME();
        const bool differs = current != name;
        // The stacks must hold what the switch moves, and afterwards the
        // edit that is switched to.
        if (direction ? undone->IsEmpty() : (active->IsEmpty() || (differs && active->Size() < 2)))
            skipRecord("the block edit is not on its stack");
        if (direction) {
            moveTop(undone, active);
        } else {
            if (!undone->IsEmpty())
                undone->Pop();
            moveTop(active, undone);
        }
        if (differs) {
            CKrRefEditBlockState* edit = KrRefEditBlockStateOf(active->Top());
            if (blocks && edit)
                blocks->SwitchBlockEditor(document, edit->GetBlockId());
            host->setBEDITNAME(name);
            writtenName = current;
        }
    } else {
        CKrHistoryStack* holder = direction && !fixed ? undone : active;
        if (!holder->Top())
            skipRecord("the block edit is not on its stack");
        const OdDbObjectId block = blockOfEdit(KrRefEditBlockStateOf(holder->Top()), name, false);
        OdUInt32 colour = normalBackground(this);
        if (direction == fixed) {
            if (blocks)
                blocks->LeaveBlockEditor(document, false);
            host->setBEDITNAME(OdString());
            if (!fixed)
                moveTop(active, undone);
            if (IsClassicToolbarMode())
                ShowBlockEditorToolBars(false);
        } else {
            if (!fixed)
                moveTop(undone, active);
            host->setBEDITNAME(name);
            if (blocks)
                blocks->EnterBlockEditor(document, getModelSpaceId(), block, true);
            colour = refEditBackground();
            if (IsClassicToolbarMode())
                ShowBlockEditorToolBars(true);
        }
        setBackground(document, colour);
    }

    if (OdDbUndoFiler* out = beginWriteBack(this, kUndoBlockEditorState)) {
        out->wrBool(!direction);
        out->wrBool(fixed);
        out->wrBool(switching);
        out->wrString(writtenName);
    }
}
