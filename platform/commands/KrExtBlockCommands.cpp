// The block-making commands "_MAKEBLOCK" (BLOCK) and "_-MAKEBLOCK" (-BLOCK)
// and the drawing-export commands "_EXPORTDRAWING" (WBLOCK) and
// "_-EXPORTDRAWING" (-WBLOCK). Each takes a selection and erases the
// originals once their copies are made: the block-making commands copy them
// into a new block of the drawing, the export commands into a new drawing
// written as a DXF file. The erased entities are the drawing's recently
// erased list, which UNDELETE brings back. Each is one step of the drawing's
// undo.
// INSERT places a reference to a block of the drawing and fills in its
// attributes; ATTSYNC brings the references of a block in line with the
// block's attribute definitions.
#include "KrActiveDocument.h"
#include "KrCommandBase.h"
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrWvAPILoader.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdWblock.h"
#include <QDir>
#include <QFileInfo>
#include <cmath>

using namespace KrExt;

namespace {

const QString& blockSelectPrompt()
{
    static const QString prompt = tr("Select objects: ");
    return prompt;
}

void eraseAll(const std::vector<OdDbObjectId>& ids)
{
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForWrite) == eOk && object)
            object->erase(true);
    }
}

OdArray<OdDbObjectId> asArray(const std::vector<OdDbObjectId>& ids)
{
    OdArray<OdDbObjectId> array;
    for (const OdDbObjectId& id : ids)
        array.push_back(id);
    return array;
}

// --- making a block ----------------------------------------------------------------------

// The name of the new block: a valid name no block of the drawing has, asked
// again until one is given; empty for an empty answer.
QString askNewBlockName(const Run& run, OdDbDatabase* database)
{
    for (;;) {
        const QString name = run.Ask(tr("Enter block name: "));
        if (name.isEmpty())
            return QString();
        if (!odSymbolNameValid(name) || name.startsWith(QLatin1Char('*'))) {
            run.Say(tr("Invalid block name."));
            continue;
        }
        OdDbObjectPtr table;
        if (database->getBlockTableId().openObject(table) == eOk)
            if (const auto* blocks = OdDbSymbolTable::cast(table.get()); blocks && blocks->has(OdString(name))) {
                run.Say(tr("A block named \"%1\" already exists.").arg(name));
                continue;
            }
        return name;
    }
}

void makeBlockCommand(const Run& run)
{
    const OdDbDatabasePtr database = run.document->GetDatabase();
    if (!database)
        return;
    const QString name = askNewBlockName(run, database.get());
    if (name.isEmpty())
        return;
    OdGePoint3d base;
    if (!run.AskPoint(tr("Specify insertion base point: "), base))
        return;
    const std::vector<OdDbObjectId> ids = run.SelectEntities(blockSelectPrompt(), true);
    if (ids.empty()) {
        run.Say(tr("No objects selected: no block was made."));
        return;
    }
    if (odDbHoldsProxyEntities(asArray(ids))) {
        run.Say(tr("Command rejected due to proxy entities."));
        return;
    }
    // The entities keep their places in the block; its base point is the
    // point given, where a reference inserted at that point shows them as
    // they were.
    const OdDbObjectId blockId = AddBlock(database.get(), name, base);
    OdDbObjectPtr object;
    if (blockId.openObject(object, OdDb::kForWrite) != eOk)
        throw OdError(eNotApplicable, OdString("The new block cannot be opened"));
    auto* block = OdDbBlockTableRecord::cast(object.get());
    // One at a time, so that what cannot be copied stays in the drawing.
    std::vector<OdDbObjectId> copied;
    for (const OdDbObjectId& id : ids)
        if (odDbCopyEntities(asArray({id}), block, OdGeVector3d()) == 0)
            copied.push_back(id);
    object.release();
    eraseAll(copied);
    const int left = int(ids.size() - copied.size());
    if (left > 0)
        run.Say(tr("%1 object(s) could not be put in the block and were left in the drawing.").arg(left));
    run.Say(tr("Block \"%1\" made of %2 object(s).").arg(name).arg(int(ids.size()) - left));
    run.document->Redraw();
}

// --- exporting a drawing -----------------------------------------------------------------

void exportDrawingCommand(const Run& run)
{
    const OdDbDatabasePtr database = run.document->GetDatabase();
    if (!database)
        return;
    Run::FileNameQuestion question;
    question.message = tr("Enter name of the new drawing");
    question.save = true;
    question.extensions = QStringLiteral("dxf");
    const Run::FileNameAnswer answer = run.AskFileName(question);
    if (answer.name.isEmpty())
        return;
    QString typed = answer.name;
    if (QFileInfo(typed).suffix().isEmpty())
        typed += QStringLiteral(".dxf");
    QString error;
    const QString path = KrExtCheckedPath(typed, &error);
    if (path.isEmpty()) {
        run.Say(tr("No drawing was written: %1").arg(error));
        return;
    }
    // A name typed on the command line that names a file asks before that
    // file is replaced (the file dialog asks by itself).
    if (!answer.dialog && QFileInfo::exists(path)) {
        const QString replace =
            run.AskKeyword(tr("%1 already exists. Replace it? [Yes/No] <No>: ").arg(QDir::toNativeSeparators(path)),
                           {QStringLiteral("Yes"), QStringLiteral("No")}, QStringLiteral("No"));
        if (replace != QLatin1String("Yes")) {
            run.Say(tr("No drawing was written."));
            return;
        }
    }
    OdGePoint3d base;
    if (!run.AskPoint(tr("Specify insertion base point <0,0,0>: "), base))
        base = OdGePoint3d();
    const std::vector<OdDbObjectId> ids = run.SelectEntities(blockSelectPrompt(), true);
    if (ids.empty()) {
        run.Say(tr("No objects selected: no drawing was written."));
        return;
    }
    // The originals go only once the new drawing is in its file.
    try {
        const OdDbDatabasePtr out = odDbWblock(database.get(), asArray(ids), base);
        out->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_CURRENT, false, 16);
    } catch (const OdError& failure) {
        if (failure.code() == OdResult(209)) {
            run.Say(tr("Command rejected due to proxy entities."));
            return;
        }
        run.Say(tr("No drawing was written to %1: %2").arg(QDir::toNativeSeparators(path), QString(failure.description())));
        return;
    }
    eraseAll(ids);
    run.Say(tr("%1 object(s) written to %2.").arg(int(ids.size())).arg(QDir::toNativeSeparators(path)));
    run.document->Redraw();
}


// --- inserting a block -------------------------------------------------------------------

const double kDegrees = 180.0 / 3.14159265358979323846;

// The named blocks of the drawing a reference may show: neither layouts
// nor anonymous blocks (their names start with "*"), in table order.
QStringList insertableBlocks(OdDbDatabase* database)
{
    QStringList names;
    OdDbObjectPtr table;
    if (database->getBlockTableId().openObject(table) != eOk || !OdDbSymbolTable::cast(table.get()))
        return names;
    for (const OdDbObjectId& id : OdDbSymbolTable::cast(table.get())->recordIds()) {
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk)
            continue;
        const auto* block = OdDbBlockTableRecord::cast(object.get());
        if (block && !block->isLayout() && !QString(block->getName()).startsWith(QLatin1Char('*')))
            names << QString(block->getName());
    }
    return names;
}

// The block asked for by name (any letter case; "?" lists them), asked
// again until one of the drawing's is named; null for an empty answer.
OdDbObjectId askBlock(const Run& run, OdDbDatabase* database)
{
    for (;;) {
        const QString typed = run.Ask(tr("Enter block name or [?]: "));
        if (typed.isEmpty())
            return OdDbObjectId();
        const QStringList names = insertableBlocks(database);
        if (typed == QLatin1String("?")) {
            run.Say(names.isEmpty() ? tr("The drawing has no blocks.")
                                    : tr("Blocks of the drawing: %1").arg(names.join(QStringLiteral(", "))));
            continue;
        }
        for (const QString& name : names)
            if (name.compare(typed, Qt::CaseInsensitive) == 0) {
                OdDbObjectPtr table;
                database->getBlockTableId().openObject(table);
                return OdDbSymbolTable::cast(table.get())->getAt(OdString(name));
            }
        run.Say(tr("Block \"%1\" not found.").arg(typed));
    }
}

// The values of the reference's attributes asked for with each definition's
// prompt (its tag when it has none) and its default value, which Enter
// keeps; preset ones keep their default, and with ATTREQ 0 all do. The
// reference's attributes are those the block's definitions made, in the
// same order.
void askAttributeValues(const Run& run, const OdDbBlockTableRecord* block, OdDbBlockReference* reference)
{
    if (KrReadVariableNumber("ATTREQ", 1) == 0)
        return;
    const auto definitions = CKrCommandBase::VariableDefinitions(block);
    const OdArray<OdDbObjectId>& ids = reference->attributeIds();
    bool announced = false;
    for (size_t i = 0; i < definitions.size() && i < size_t(ids.size()); ++i) {
        const OdDbAttributeDefinition* definition = definitions[i].get();
        OdDbObjectPtr object;
        if ((definition->attributeFlags() & 8) != 0 // preset
            || ids[unsigned(i)].openObject(object, OdDb::kForWrite) != eOk || !OdDbAttribute::cast(object.get()))
            continue;
        if (!announced)
            run.Say(tr("Enter attribute values"));
        announced = true;
        const QString prompt = QString(definition->prompt()).isEmpty() ? QString(definition->tag())
                                                                        : QString(definition->prompt());
        const QString defaultValue = QString(definition->textString());
        const QString typed = run.Ask(defaultValue.isEmpty() ? tr("%1: ").arg(prompt)
                                                             : tr("%1 <%2>: ").arg(prompt, defaultValue),
                                      true);
        if (!typed.isEmpty())
            OdDbAttribute::cast(object.get())->setTextString(OdString(typed));
    }
}

void insertCommand(const Run& run)
{
    const OdDbDatabasePtr database = run.document->GetDatabase();
    if (!database)
        return;
    const OdDbObjectId blockId = askBlock(run, database.get());
    if (blockId.isNull())
        return;
    OdGePoint3d point;
    if (!run.AskPoint(tr("Specify insertion point: "), point))
        return;
    const double one = 1.0;
    double scale = 1.0;
    if (run.AskDistance(tr("Enter scale factor <1>: "), {}, &point, &one, scale) != Run::Reply::Value)
        scale = 1.0;
    const double degrees = run.AskDegrees(tr("Specify rotation angle <0>: "), 0.0);

    OdDbObjectPtr blockObject;
    if (blockId.openObject(blockObject) != eOk || !OdDbBlockTableRecord::cast(blockObject.get()))
        throw OdError(eNotApplicable, OdString("The block cannot be opened"));
    OdDbBlockTableRecordPtr block(OdDbBlockTableRecord::cast(blockObject.get()));
    OdSmartPtr<OdDbBlockReference> made = OdRxObjectImpl<OdDbBlockReference>::createObject();
    made->setBlockName(block->getName());
    made->setPosition(point);
    made->setScaleFactors(OdGeVector3d(scale, scale, scale));
    made->setRotation(std::fmod(degrees, 360.0) / kDegrees);
    const OdDbObjectId referenceId = AddEntity(run, made.get());
    OdDbObjectPtr referenceObject;
    if (referenceId.openObject(referenceObject, OdDb::kForWrite) != eOk)
        throw OdError(eNotApplicable, OdString("The new block reference cannot be opened"));
    OdDbBlockReferencePtr reference(OdDbBlockReference::cast(referenceObject.get()));
    // The reference and its attributes go again when the values are not
    // given (a cancel).
    try {
        if (CKrWvAPIHelper* helper = GetWvAPIHelper())
            helper->HandleAttributeDefinitions(block, reference);
        askAttributeValues(run, block.get(), reference.get());
    } catch (const OdEdCancel&) {
        for (const OdDbObjectId& id : reference->attributeIds()) {
            OdDbObjectPtr attribute;
            if (id.openObject(attribute, OdDb::kForWrite) == eOk)
                attribute->erase(true);
        }
        reference->erase(true);
        throw;
    }
    run.document->Redraw();
}

// --- synchronising attributes -----------------------------------------------------------

// The references in the drawing of a block: in its model space and its
// layouts' blocks.
OdArray<OdDbObjectId> referencesTo(OdDbDatabase* database, const OdDbObjectId& blockId)
{
    OdArray<OdDbObjectId> references;
    OdDbObjectPtr table;
    if (database->getBlockTableId().openObject(table) != eOk || !OdDbSymbolTable::cast(table.get()))
        return references;
    for (const OdDbObjectId& spaceId : OdDbSymbolTable::cast(table.get())->recordIds()) {
        OdDbObjectPtr spaceObject;
        if (spaceId.openObject(spaceObject) != eOk)
            continue;
        const auto* space = OdDbBlockTableRecord::cast(spaceObject.get());
        if (!space)
            continue;
        for (const OdDbObjectId& id : space->entityIds()) {
            OdDbObjectPtr object;
            if (id.openObject(object) == eOk)
                if (const auto* reference = OdDbBlockReference::cast(object.get());
                    reference && reference->blockTableRecord() == blockId)
                    references.push_back(id);
        }
    }
    return references;
}

void attSyncCommand(const Run& run)
{
    const OdDbDatabasePtr database = run.document->GetDatabase();
    if (!database)
        return;
    const QString select = QStringLiteral("Select"), name = QStringLiteral("Name");
    const QString option =
        run.AskKeyword(tr("Enter an option [Name/Select] <Select>: "), {name, select}, select);
    OdDbObjectId blockId;
    if (option == name) {
        blockId = askBlock(run, database.get());
    } else {
        for (const OdDbObjectId& id : run.SelectEntities(tr("Select a block: "), true)) {
            OdDbObjectPtr object;
            if (id.openObject(object) == eOk)
                if (const auto* reference = OdDbBlockReference::cast(object.get())) {
                    blockId = reference->blockTableRecord();
                    break;
                }
        }
        if (blockId.isNull())
            run.Say(tr("No block reference selected."));
    }
    if (blockId.isNull())
        return;
    OdDbObjectPtr blockObject;
    blockId.openObject(blockObject);
    const QString blockName = blockObject ? QString(OdDbBlockTableRecord::cast(blockObject.get())->getName()) : QString();
    const OdArray<OdDbObjectId> references = referencesTo(database.get(), blockId);
    CKrWvAPIHelper* helper = GetWvAPIHelper();
    if (references.isEmpty() || !helper || !helper->SynchronizeBlockAttributes(references)) {
        run.Say(tr("No reference of block \"%1\" was synchronized.").arg(blockName));
        return;
    }
    run.Say(tr("%1 reference(s) of block \"%2\" synchronized.").arg(int(references.size())).arg(blockName));
    run.document->Redraw();
}

} // namespace

namespace KrExt {
void AddBlockCommands(std::vector<OdEdCommandPtr>& commands)
{
    // Both forms ask on the command line.
    commands.push_back(MakeCommand("_MAKEBLOCK", makeBlockCommand, OdEdCommand::kUsePickset, "BLOCK"));
    commands.push_back(MakeCommand("_-MAKEBLOCK", makeBlockCommand, OdEdCommand::kUsePickset, "-BLOCK"));
    commands.push_back(MakeCommand("_EXPORTDRAWING", exportDrawingCommand, OdEdCommand::kUsePickset, "WBLOCK"));
    commands.push_back(MakeCommand("_-EXPORTDRAWING", exportDrawingCommand, OdEdCommand::kUsePickset, "-WBLOCK"));
    // Both ask on the command line.
    commands.push_back(MakeCommand("INSERT", insertCommand));
    commands.push_back(MakeAlias("-INSERT", "INSERT"));
    commands.push_back(MakeCommand("ATTSYNC", attSyncCommand, OdEdCommand::kUsePickset));
}
} // namespace KrExt
