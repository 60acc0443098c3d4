// Editing a block where it is used: REFEDIT opens the block of a picked
// block reference in the drawing (its entities are copied into the
// reference's space, placed as the reference shows them, and are the
// working set together with what is drawn meanwhile), REFSET moves objects
// into or out of the working set, and REFCLOSE writes the working set back
// into the block or discards it. BEDIT opens a block in the block editor:
// the drawing window shows a working copy of the block, the drawing
// commands draw into it, and BCLOSE saves it as the block or discards it.
//
// Each edit's settings stand on the drawing's "REFEDIT" or "BEDIT" history
// and the names in REFEDITNAME and BEDITNAME. Opening and closing write the
// drawing's in-place edit records, so that U leaves an edit that was just
// opened (and REDO opens it again) and reopens one that was just closed.
#include "KrCustBlockUtils.h"
#include "KrDrawingQueries.h"
#include "KrExtCommandsSupport.h"
#include "KrHostAppServices.h"
#include "KrInPlaceEditing.h"
#include "KrProfileManager.h"
#include "KrRefEditHistory.h"
#include "KrViDisplayDevice.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbFiler.h"
#include "OdDbSymbolTables.h"
#include "OdWblock.h"
#include <algorithm>
#include <map>
#include <memory>

using namespace KrExt;

// A namespace of its own: the module's sources are compiled together.
namespace KrExtInPlace {

// The drawing's in-place edit records (undo filer ids).
constexpr OdInt16 kRefEditStateRecord = 4735;
constexpr OdInt16 kRefEditObjectsRecord = 4736;
constexpr OdInt16 kBlockEditorStateRecord = 4739;

bool contains(const std::vector<OdDbObjectId>& ids, const OdDbObjectId& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The settings of one in-place edit.
class Edit : public CKrRefEditSettings, public CKrRefEditBlockState
{
public:
    OdDbObjectId block;     // the block edited
    OdDbObjectId reference; // the reference it was opened through (REFEDIT)
    OdDbObjectId space;     // where its objects are: the reference's space, or the block editor's copy
    bool blockEditor = false;
    OdGeMatrix3d toSpace;   // from the block's coordinates to the space's
    std::vector<OdDbObjectId> copies;    // the block's entities as copied into the space
    std::vector<OdDbObjectId> originals; // the block's entities that the copies stand for
    std::vector<OdDbObjectId> objects;   // the working set
    std::vector<OdDbObjectId> drawn;     // entities added to the space while the edit is open
    OdGeVector3d translation;

    OdDbObjectId GetBlockId() const override { return block; }
    void SetBlockId(const OdDbObjectId& id) override { block = id; }
    OdDbObjectId GetXrefBlockId() const override { return OdDbObjectId(); }
    OdDbObjectId GetBlockReferenceId() const override { return reference; }
    bool IsXref() const override { return false; }
    bool IsDynBlock() const override { return false; }
    OdGeVector3d GetBaseTranslation() const override { return translation; }
    void SetBaseTranslation(const OdGeVector3d& value) override { translation = value; }
    // Entities of the edit's space join the working set; anything else the
    // drawing adds meanwhile (tables, dictionaries) does not. appended: the
    // entity is new to the drawing (not one that stood there before the
    // edit and is moved into the working set).
    void AppendObject(OdDbObject* object, bool appended) override
    {
        if (!object || !dynamic_cast<OdDbEntity*>(object) || object->ownerId() != space)
            return;
        const OdDbObjectId id = object->objectId();
        if (appended && !contains(drawn, id))
            drawn.push_back(id);
        if (!contains(objects, id))
            objects.push_back(id);
    }
    void RemoveObject(const OdDbObjectId& id) override
    {
        objects.erase(std::remove(objects.begin(), objects.end(), id), objects.end());
    }
    OdDbObjectId GetSpace() const override { return blockEditor ? space : OdDbObjectId(); }
    // The block editor's copy of the block (with all it holds); in place,
    // the copies of the block's entities and what is drawn into the working
    // set. What stood in the drawing before the edit stays, also when it is
    // in the working set.
    std::vector<OdDbObjectId> GetWorkingCopies() const override
    {
        if (blockEditor)
            return {space};
        std::vector<OdDbObjectId> ids = copies;
        for (const OdDbObjectId& id : objects)
            if (contains(drawn, id) && !contains(ids, id))
                ids.push_back(id);
        return ids;
    }
};

// The edits' settings live as long as the program: the drawing's stacks
// point at them, and an undone edit may be redone at any time.
Edit* newEdit()
{
    static std::vector<std::unique_ptr<Edit>> edits;
    edits.push_back(std::make_unique<Edit>());
    return edits.back().get();
}

Edit* editOf(void* element)
{
    return element ? dynamic_cast<Edit*>(static_cast<CKrRefEditSettings*>(element)) : nullptr;
}

CKrHistoryStack* historyOf(OdDbDatabase* database, const char* name)
{
    auto* own = dynamic_cast<CKrDatabase*>(database);
    CKrDatabaseHistory* history = own ? own->GetDatabaseHistory() : nullptr;
    return history ? history->GetHistory(CKrString(QLatin1String(name))) : nullptr;
}

// The drawing's two stacks of an edit kind; an OdError without them.
struct Stacks
{
    CKrHistoryStack* active = nullptr;
    CKrHistoryStack* undone = nullptr;
    Stacks(OdDbDatabase* database, const char* name)
        : active(historyOf(database, name)), undone(historyOf(database, (QByteArray(name) + "UNDO").constData()))
    {
        if (!active || !undone)
            throw OdError(eNotApplicable, OdString("The drawing keeps no in-place edits"));
    }
    void moveTop(CKrHistoryStack* from, CKrHistoryStack* to) const
    {
        to->Push(from->Top());
        from->Pop();
    }
};

CKrHostAppServices& host(const Run& run)
{
    CKrHostAppServices* services = run.services->GetHostAppServices();
    if (!services)
        throw OdError(eNotApplicable, OdString("There are no host services"));
    return *services;
}

// The background of a window that shows the drawing normally, or one in
// which something is edited in place.
OdUInt32 background(OdDbDatabase* database, bool editing)
{
    try {
        CKrProfile* profile = GetKrSystemServices()->GetProfileManager().GetCurrentProfile();
        CKrPreferencesDisplay* display = profile ? profile->GetPreferences().GetDisplay() : nullptr;
        if (!display)
            return 0;
        if (editing)
            return OdUInt32(display->GetRefeditBackgrndColor());
        return OdUInt32(KrIsModelLayoutActive(database) ? display->GetGraphicsWinModelBackgrndColor()
                                                        : display->GetGraphicsWinLayoutBackgrndColor());
    } catch (const OdError&) {
        return 0; // no profile manager
    }
}

void setBackground(CKrDocument* document, bool editing)
{
    if (CKrInPlaceEditView* view = KrGetInPlaceEditView())
        view->SetBackground(document, background(document->GetDatabase().get(), editing));
}

// Writes a record of the drawing's undo: the header, the id, then the
// fields.
template <class Fields>
void writeRecord(OdDbDatabase* database, OdInt16 id, Fields fields)
{
    database->assertWriteEnabled(false, true);
    if (OdDbUndoFiler* filer = database->undoFiler()) {
        filer->wrClass(OdDbDatabase::desc());
        filer->wrInt16(id);
        fields(filer);
    }
}

void writeIds(OdDbDwgFiler* filer, const std::vector<OdDbObjectId>& ids)
{
    filer->wrInt32(OdInt32(ids.size()));
    for (const OdDbObjectId& id : ids)
        filer->wrSoftPointerId(id);
}

bool isLive(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    return !id.isNull() && id.openObject(object, OdDb::kForRead) == eOk && object && !object->isErased();
}

void eraseAll(const std::vector<OdDbObjectId>& ids)
{
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForWrite) == eOk && object && !object->isErased())
            object->erase(true);
    }
}

OdSmartPtr<OdDbBlockTableRecord> openBlock(const OdDbObjectId& id, OdDb::OpenMode mode)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdSmartPtr<OdDbBlockTableRecord>();
    return OdSmartPtr<OdDbBlockTableRecord>(OdDbBlockTableRecord::cast(object.get()));
}

// Copies each entity into the block, transformed; the copies' ids in `made`
// (null for an entity that was not copied or does not take the transform).
void copyInto(const std::vector<OdDbObjectId>& ids, OdDbBlockTableRecord* block, const OdGeMatrix3d& transform,
              std::vector<OdDbObjectId>& made)
{
    for (const OdDbObjectId& id : ids) {
        OdArray<OdDbObjectId> copy;
        OdArray<OdDbObjectId> one;
        one.push_back(id);
        OdDbObjectId result;
        if (odDbCopyEntities(one, block, OdGeVector3d(), &copy) == 0 && copy.length() == 1) {
            result = copy[0];
            if (!transform.isIdentity(1e-12)) {
                OdDbObjectPtr object;
                auto* entity = copy[0].openObject(object, OdDb::kForWrite) == eOk ? OdDbEntity::cast(object.get()) : nullptr;
                if (!entity || entity->transformBy(transform) != eOk) {
                    if (object)
                        object->erase(true);
                    result = OdDbObjectId();
                }
            }
        }
        made.push_back(result);
    }
}

void redrawAll(const Run& run)
{
    if (auto* device = dynamic_cast<CKrDisplayDevice*>(run.document->GetDevice()))
        device->Rebuild();
    run.document->Redraw();
}

// --- the block editor of each drawing ------------------------------------------------------

// The kernel's custom-block utilities as far as this module's block editor
// needs them: which drawing has its block editor open on which space, and
// the window that shows it.
class BlockEditor : public CKrCustBlockUtils
{
public:
    bool IsVetoChangeVariable(CKrDocument*, const OdString&) override { return false; }
    // The block editor opens on the edit on top of the drawing's "BEDIT"
    // history.
    void EnterBlockEditor(CKrDocument* document, const OdDbObjectId&, const OdDbObjectId&, bool) override
    {
        const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
        CKrHistoryStack* edits = historyOf(database.get(), "BEDIT");
        Edit* edit = edits ? editOf(edits->Top()) : nullptr;
        if (!edit)
            return;
        m_open[database.get()] = edit->space;
        show(document);
    }
    void LeaveBlockEditor(CKrDocument* document, bool) override
    {
        const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
        if (m_open.erase(database.get()))
            show(document);
    }
    bool IsInBlockEditor(CKrDocument* document) override { return !GetEditedBlock(document).isNull(); }
    OdDbObjectId GetEditedBlock(CKrDocument* document) override
    {
        return document ? SpaceOf(document->GetDatabase().get()) : OdDbObjectId();
    }
    OdDbObjectId SpaceOf(const OdDbDatabase* database) const
    {
        const auto found = m_open.find(database);
        return found == m_open.end() ? OdDbObjectId() : found->second;
    }

private:
    static void show(CKrDocument* document)
    {
        if (auto* device = dynamic_cast<CKrDisplayDevice*>(document->GetDevice()))
            device->ShowWorkingSpace();
        document->Redraw();
    }
    std::map<const OdDbDatabase*, OdDbObjectId> m_open;
};

BlockEditor& blockEditor()
{
    static BlockEditor editor;
    return editor;
}

// Whether an edit is open in the drawing, said to the user when it is.
bool refusedWhileEditing(const Run& run, OdDbDatabase* database)
{
    const CKrHistoryStack* references = historyOf(database, "REFEDIT");
    const CKrHistoryStack* blocks = historyOf(database, "BEDIT");
    if (!HostText("REFEDITNAME").isEmpty() || !HostText("BEDITNAME").isEmpty() ||
        (references && !references->IsEmpty()) || (blocks && !blocks->IsEmpty())) {
        run.Say(tr("** A block is being edited in place: close it first (REFCLOSE or BCLOSE). **"));
        return true;
    }
    return false;
}

// --- REFEDIT, REFSET, REFCLOSE --------------------------------------------------------------

void refEditCommand(const Run& run)
{
    const OdDbDatabasePtr database = run.document->GetDatabase();
    if (!database || refusedWhileEditing(run, database.get()))
        return;
    const Stacks stacks(database.get(), "REFEDIT");
    OdSmartPtr<OdDbBlockReference> reference;
    for (const OdDbObjectId& id : run.SelectEntities(tr("Select reference: "), true)) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForRead) == eOk && OdDbBlockReference::cast(object.get())) {
            reference = OdSmartPtr<OdDbBlockReference>(OdDbBlockReference::cast(object.get()));
            break;
        }
    }
    if (!reference) {
        run.Say(tr("No block reference selected."));
        return;
    }
    if (reference->isMInsert()) {
        run.Say(tr("A multiple insert cannot be edited in place."));
        return;
    }
    const OdSmartPtr<OdDbBlockTableRecord> block = openBlock(reference->blockTableRecord(), OdDb::kForRead);
    if (!block || block->isLayout()) {
        run.Say(tr("The reference shows no block that can be edited."));
        return;
    }
    bool invertible = false;
    reference->blockTransform().inverse(&invertible);
    if (!invertible) {
        run.Say(tr("A reference scaled to nothing cannot be edited in place."));
        return;
    }
    const QString name = QString(block->getName());
    const OdArray<OdDbObjectId> entities = block->entityIds();

    Edit* edit = newEdit();
    edit->block = block->objectId();
    edit->reference = reference->objectId();
    edit->space = reference->ownerId();
    edit->toSpace = reference->blockTransform();
    // The edit is open before its copies are made: the drawing's history
    // hands them (as it hands whatever is drawn meanwhile) to the edit.
    stacks.active->Push(static_cast<CKrRefEditSettings*>(edit));
    host(run).setREFEDITNAME(OdString(name));
    OdSmartPtr<OdDbBlockTableRecord> space = openBlock(edit->space, OdDb::kForWrite);
    if (!space)
        throw OdError(eNotApplicable, OdString("The reference's space cannot be opened"));
    std::vector<OdDbObjectId> made;
    copyInto(std::vector<OdDbObjectId>(entities.begin(), entities.end()), space.get(), edit->toSpace, made);
    space.release();
    int left = 0;
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (made[i].isNull()) {
            ++left;
            continue;
        }
        edit->copies.push_back(made[i]);
        edit->originals.push_back(entities[unsigned(i)]);
        OdDbObjectPtr copy;
        if (made[i].openObject(copy, OdDb::kForRead) == eOk)
            edit->AppendObject(copy.get(), true);
    }
    if (CKrInPlaceEditView* view = KrGetInPlaceEditView())
        view->SetWorkingSelection(run.document, edit->objects);
    setBackground(run.document, true);
    // Undone, the record leaves the edit (and, redone, opens it again).
    writeRecord(database.get(), kRefEditStateRecord, [&](OdDbDwgFiler* filer) {
        filer->wrBool(false);
        filer->wrBool(false);
        filer->wrString(OdString(name));
        filer->wrString(OdString());
        writeIds(filer, edit->objects);
    });
    if (left > 0)
        run.Say(tr("%1 object(s) of the block take no such placing and stay in the block as they are.").arg(left));
    run.Say(tr("Block \"%1\" is edited in place: %2 object(s) in the working set. REFCLOSE saves or discards "
               "the changes.")
                .arg(name)
                .arg(int(edit->objects.size())));
    run.document->Redraw();
}

// The reference edit open in the drawing, or null (said to the user).
Edit* openRefEdit(const Run& run, const Stacks& stacks)
{
    Edit* edit = editOf(stacks.active->Top());
    if (!edit || edit->blockEditor || HostText("REFEDITNAME").isEmpty()) {
        run.Say(tr("** No block is being edited in place. **"));
        return nullptr;
    }
    return edit;
}

void refSetCommand(const Run& run)
{
    const OdDbDatabasePtr database = run.document->GetDatabase();
    if (!database)
        return;
    const Stacks stacks(database.get(), "REFEDIT");
    Edit* edit = openRefEdit(run, stacks);
    if (!edit)
        return;
    const QString option = run.AskKeyword(tr("Transfer objects between the working set and the drawing [Add/Remove] "
                                             "<Add>: "),
                                          {QStringLiteral("Add"), QStringLiteral("Remove")}, QStringLiteral("Add"));
    const bool add = option == QLatin1String("Add");
    std::vector<OdDbObjectId> moved;
    for (const OdDbObjectId& id : run.SelectEntities(tr("Select objects: "), false)) {
        if (add == contains(edit->objects, id))
            continue;
        OdDbObjectPtr object;
        if (add && (id.openObject(object, OdDb::kForRead) != eOk || !object || object->ownerId() != edit->space))
            continue;
        if (add)
            edit->AppendObject(object.get(), false);
        else
            edit->RemoveObject(id);
        moved.push_back(id);
    }
    if (moved.empty()) {
        run.Say(tr("Nothing was transferred."));
        return;
    }
    if (CKrInPlaceEditView* view = KrGetInPlaceEditView())
        view->SetWorkingSelection(run.document, edit->objects);
    // Undone, an addition is removed again and a removal added.
    writeRecord(database.get(), kRefEditObjectsRecord, [&](OdDbDwgFiler* filer) {
        filer->wrBool(add);
        writeIds(filer, moved);
    });
    run.Say((add ? tr("%1 object(s) added to the working set.") : tr("%1 object(s) removed from the working set."))
                .arg(int(moved.size())));
}

void refCloseCommand(const Run& run)
{
    const OdDbDatabasePtr database = run.document->GetDatabase();
    if (!database)
        return;
    const Stacks stacks(database.get(), "REFEDIT");
    Edit* edit = openRefEdit(run, stacks);
    if (!edit)
        return;
    const bool save =
        run.AskKeyword(tr("Enter option [Save/Discard reference changes] <Save>: "),
                       {QStringLiteral("Save"), QStringLiteral("Discard")}, QStringLiteral("Save")) == QLatin1String("Save");
    const QString name = HostText("REFEDITNAME");
    const std::vector<OdDbObjectId> working = edit->objects;
    // Out of the edit first, so that what follows is no part of it; undone,
    // the record opens the edit again once the drawing is back as it was.
    writeRecord(database.get(), kRefEditStateRecord, [&](OdDbDwgFiler* filer) {
        filer->wrBool(true);
        filer->wrBool(false);
        filer->wrString(OdString(name));
        filer->wrString(OdString());
        writeIds(filer, working);
    });
    host(run).setREFEDITNAME(OdString());
    host(run).setBEDITNAME(OdString());
    stacks.moveTop(stacks.active, stacks.undone);
    if (CKrInPlaceEditView* view = KrGetInPlaceEditView())
        view->ClearWorkingSelection(run.document);
    setBackground(run.document, false);

    std::vector<OdDbObjectId> live;
    for (const OdDbObjectId& id : working)
        if (isLive(id))
            live.push_back(id);
    if (!save) {
        // The copies go, and whatever was drawn into the working set.
        eraseAll(edit->copies);
        eraseAll(live);
        run.Say(tr("Changes to block \"%1\" discarded.").arg(name));
        redrawAll(run);
        return;
    }
    OdSmartPtr<OdDbBlockTableRecord> block = openBlock(edit->block, OdDb::kForWrite);
    if (!block)
        throw OdError(eNotApplicable, OdString("The edited block cannot be opened"));
    // The block's entities that were copied are replaced by the working set
    // (a copy erased or taken out of the working set leaves the block).
    bool invertible = false;
    const OdGeMatrix3d toBlock = edit->toSpace.inverse(&invertible);
    std::vector<OdDbObjectId> made;
    copyInto(live, block.get(), toBlock, made);
    block.release();
    eraseAll(edit->originals);
    std::vector<OdDbObjectId> written;
    int left = 0;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (made[i].isNull())
            ++left;
        else
            written.push_back(live[i]);
    }
    eraseAll(written);
    if (left > 0)
        run.Say(tr("%1 object(s) take no such placing in the block and stay in the drawing.").arg(left));
    run.Say(tr("Block \"%1\" saved: %2 object(s).").arg(name).arg(int(written.size())));
    redrawAll(run);
}

// --- BEDIT, BCLOSE -------------------------------------------------------------------------

void blockEditCommand(const Run& run)
{
    const OdDbDatabasePtr database = run.document->GetDatabase();
    if (!database || refusedWhileEditing(run, database.get()))
        return;
    const Stacks stacks(database.get(), "BEDIT");
    const QString name = run.Ask(tr("Enter block name: "));
    if (name.isEmpty())
        return;
    OdDbObjectId blockId;
    OdDbObjectPtr table;
    if (database->getBlockTableId().openObject(table) == eOk)
        if (const auto* blocks = OdDbSymbolTable::cast(table.get()))
            blockId = blocks->getAt(OdString(name));
    const OdSmartPtr<OdDbBlockTableRecord> block = openBlock(blockId, OdDb::kForRead);
    if (!block) {
        run.Say(tr("Block \"%1\" not found.").arg(name));
        return;
    }
    if (block->isLayout()) {
        run.Say(tr("A layout's block is not edited in the block editor."));
        return;
    }
    const QString shownName = QString(block->getName());
    // The working copy: a block of the drawing's own that nothing shows,
    // named so that no drawing reader takes it for one to list.
    QString copyName;
    for (int n = 1; copyName.isEmpty(); ++n) {
        const QString candidate = QStringLiteral("*BEDIT%1").arg(n);
        if (!OdDbSymbolTable::cast(table.get())->has(OdString(candidate)))
            copyName = candidate;
    }
    table.release();
    Edit* edit = newEdit();
    edit->block = blockId;
    edit->blockEditor = true;
    edit->space = AddBlock(database.get(), copyName, block->origin());
    const OdArray<OdDbObjectId> entities = block->entityIds();
    OdSmartPtr<OdDbBlockTableRecord> copy = openBlock(edit->space, OdDb::kForWrite);
    if (!copy)
        throw OdError(eNotApplicable, OdString("The block editor's copy cannot be opened"));
    odDbCopyEntities(entities, copy.get(), OdGeVector3d());
    copy.release();

    stacks.active->Push(static_cast<CKrRefEditSettings*>(edit));
    host(run).setBEDITNAME(OdString(shownName));
    if (CKrCustBlockUtils* utils = CKrCustBlockUtils::Get())
        utils->EnterBlockEditor(run.document, database->getModelSpaceId(), blockId, true);
    setBackground(run.document, true);
    if (IsClassicToolbarMode())
        ShowBlockEditorToolBars(true);
    // Undone, the record closes the block editor (and, redone, opens it).
    writeRecord(database.get(), kBlockEditorStateRecord, [&](OdDbDwgFiler* filer) {
        filer->wrBool(false);
        filer->wrBool(false);
        filer->wrBool(false);
        filer->wrString(OdString(shownName));
    });
    run.Say(tr("Block \"%1\" is open in the block editor. BCLOSE saves or discards the changes.").arg(shownName));
}

void blockCloseCommand(const Run& run)
{
    const OdDbDatabasePtr database = run.document->GetDatabase();
    if (!database)
        return;
    const Stacks stacks(database.get(), "BEDIT");
    Edit* edit = editOf(stacks.active->Top());
    const QString name = HostText("BEDITNAME");
    if (!edit || !edit->blockEditor || name.isEmpty()) {
        run.Say(tr("** The block editor is not open. **"));
        return;
    }
    // Cancel keeps the block editor open.
    const bool save = edit->IsBEditModified() &&
                      run.AskYesNoCancel(tr("Save the changes to block \"%1\"?").arg(name)) == QLatin1String("Yes");
    // Undone, the record opens the block editor again once the drawing is
    // back as it was.
    writeRecord(database.get(), kBlockEditorStateRecord, [&](OdDbDwgFiler* filer) {
        filer->wrBool(true);
        filer->wrBool(false);
        filer->wrBool(false);
        filer->wrString(OdString(name));
    });
    if (CKrCustBlockUtils* utils = CKrCustBlockUtils::Get())
        utils->LeaveBlockEditor(run.document, false);
    host(run).setBEDITNAME(OdString());
    stacks.moveTop(stacks.active, stacks.undone);
    if (IsClassicToolbarMode())
        ShowBlockEditorToolBars(false);
    setBackground(run.document, false);

    const OdSmartPtr<OdDbBlockTableRecord> copy = openBlock(edit->space, OdDb::kForRead);
    const OdArray<OdDbObjectId> drawn = copy ? copy->entityIds() : OdArray<OdDbObjectId>();
    if (save) {
        OdSmartPtr<OdDbBlockTableRecord> block = openBlock(edit->block, OdDb::kForWrite);
        if (!block)
            throw OdError(eNotApplicable, OdString("The edited block cannot be opened"));
        const OdArray<OdDbObjectId> before = block->entityIds();
        eraseAll(std::vector<OdDbObjectId>(before.begin(), before.end()));
        const int left = odDbCopyEntities(drawn, block.get(), OdGeVector3d());
        block.release();
        if (left > 0)
            run.Say(tr("%1 object(s) could not be put in the block.").arg(left));
        run.Say(tr("Block \"%1\" saved: %2 object(s).").arg(name).arg(int(drawn.length()) - left));
    } else {
        run.Say(edit->IsBEditModified() ? tr("Changes to block \"%1\" discarded.").arg(name)
                                        : tr("Block \"%1\" closed unchanged.").arg(name));
    }
    // The working copy goes with what it holds.
    eraseAll(std::vector<OdDbObjectId>(drawn.begin(), drawn.end()));
    eraseAll({edit->space});
    redrawAll(run);
}

} // namespace KrExtInPlace

namespace KrExt {
using namespace KrExtInPlace;
void AddInPlaceEditCommands(std::vector<OdEdCommandPtr>& commands)
{
    commands.push_back(MakeCommand("_REFEDIT", refEditCommand, OdEdCommand::kUsePickset, "REFEDIT"));
    commands.push_back(MakeCommand("_REFSET", refSetCommand, OdEdCommand::kNoFlags, "REFSET"));
    commands.push_back(MakeCommand("_REFCLOSE", refCloseCommand, OdEdCommand::kNoFlags, "REFCLOSE"));
    commands.push_back(MakeCommand("_EDITBLOCK", blockEditCommand, OdEdCommand::kNoFlags, "BEDIT"));
    commands.push_back(MakeCommand("_-EDITBLOCK", blockEditCommand, OdEdCommand::kNoFlags, "-BEDIT"));
    commands.push_back(MakeCommand("_CBCLOSE", blockCloseCommand, OdEdCommand::kNoFlags, "BCLOSE"));
}

void RegisterBlockEditor(bool on)
{
    BlockEditor& editor = blockEditor();
    if (on) {
        if (!CKrCustBlockUtils::Get())
            CKrCustBlockUtils::Set(&editor);
        KrSetBlockEditorSpaceQuery([](const OdDbDatabase* database) { return blockEditor().SpaceOf(database); });
    } else {
        if (CKrCustBlockUtils::Get() == &editor)
            CKrCustBlockUtils::Set(nullptr);
        KrSetBlockEditorSpaceQuery({});
    }
}
} // namespace KrExt
