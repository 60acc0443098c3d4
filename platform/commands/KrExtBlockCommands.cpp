// The block-making commands "_MAKEBLOCK" (BLOCK) and "_-MAKEBLOCK" (-BLOCK)
// and the drawing-export commands "_EXPORTDRAWING" (WBLOCK) and
// "_-EXPORTDRAWING" (-WBLOCK). Each takes a selection and erases the
// originals once their copies are made: the block-making commands copy them
// into a new block of the drawing, the export commands into a new drawing
// written as a DXF file. The erased entities are the drawing's recently
// erased list, which UNDELETE brings back. Each is one step of the drawing's
// undo.
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdWblock.h"
#include <QDir>
#include <QFileInfo>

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

} // namespace

namespace KrExt {
void AddBlockCommands(std::vector<OdEdCommandPtr>& commands)
{
    // Both forms ask on the command line.
    commands.push_back(MakeCommand("_MAKEBLOCK", makeBlockCommand, OdEdCommand::kUsePickset, "BLOCK"));
    commands.push_back(MakeCommand("_-MAKEBLOCK", makeBlockCommand, OdEdCommand::kUsePickset, "-BLOCK"));
    commands.push_back(MakeCommand("_EXPORTDRAWING", exportDrawingCommand, OdEdCommand::kUsePickset, "WBLOCK"));
    commands.push_back(MakeCommand("_-EXPORTDRAWING", exportDrawingCommand, OdEdCommand::kUsePickset, "-WBLOCK"));
}
} // namespace KrExt
