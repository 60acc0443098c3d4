// The layout commands that the sheet tabs, the layout previews and the
// status bar's model and sheet controls post.
//
// SHEET_CONTROL: the sheet tabs' operations. Its option ACTIVATE makes the
// named layout current through the host's layout manager: the model layout
// turns TILEMODE on, a sheet turns it off and is shown with its paper and
// viewports; the document, its tabs and the status bar follow the switch.
// A name that no layout has is refused with a message and changes nothing.
// NEW adds an empty sheet of the given name after the last one; DELETE
// removes a sheet with its contents (the model and a drawing's only sheet
// stay; a current sheet hands over to its neighbour first); TABORDER puts a
// sheet at the given tab position (1 the first sheet), the others keeping
// their order. A name that is taken, or that no sheet has, is refused with
// a message and changes nothing. The options that copy a sheet or make one
// from a template are not carried out here: they are refused with a
// message, their arguments read so that none of them runs as a command.
//
// SHEETMODE: to the sheet. From the model layout the last sheet worked on
// becomes current; on a sheet working inside a viewport, the sheet itself
// is worked on again (CVPORT 1).
// MODELMODE: to model space. On a sheet, model space is worked on inside
// the sheet's viewport (its last current one, else the first that is on);
// a sheet without one says so.
#include "KrExtCommands.h"
#include "KrDisplayDevice.h"
#include "KrDrawingQueries.h"
#include "KrExtCommandsSupport.h"
#include "KrLayoutControl.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdSysVarDict.h"
#include "OdDbLayoutManager.h"
#include "OdDbSymbolTables.h"

#include <algorithm>

using namespace KrExt;

namespace {

OdDbDatabase* drawingOf(const Run& run)
{
    OdDbDatabase* database = DatabaseOf(run.document);
    if (!database)
        throw OdError(eNotApplicable, OdString("The document has no drawing"));
    return database;
}

// Makes the named layout current; false, having said why, when the drawing
// has no layout of that name.
bool activate(const Run& run, const QString& name)
{
    OdDbDatabase* database = drawingOf(run);
    if (database->findLayoutNamed(OdString(name)).isNull()) {
        run.Say(tr("The drawing has no layout named \"%1\".").arg(name));
        return false;
    }
    if (!CKrLayoutControl::DoActivate(run.io, database, OdString(name), true)) {
        run.Say(tr("The layout \"%1\" cannot be made current.").arg(name));
        return false;
    }
    return true;
}


// The sheets (every layout but the model) in tab order, names breaking ties.
std::vector<OdDbLayoutPtr> sheetsInOrder(OdDbDatabase* database, OdDb::OpenMode mode)
{
    std::vector<OdDbLayoutPtr> sheets;
    const OdDbObjectPtr dictionaryObject = KrOpenForReadOrNull(database->getLayoutDictionaryId());
    const auto* dictionary = OdDbDictionary::cast(dictionaryObject.get());
    if (!dictionary)
        return sheets;
    for (const OdDbDictionary::Entry& entry : dictionary->entries()) {
        OdDbObjectPtr object;
        if (entry.id.openObject(object, mode) != eOk)
            continue;
        OdDbLayoutPtr layout = OdDbLayout::cast(object.get());
        if (layout && !layout->isModelLayout() && layout->getBlockTableRecordId() != database->getModelSpaceId())
            sheets.push_back(layout);
    }
    std::stable_sort(sheets.begin(), sheets.end(), [](const OdDbLayoutPtr& a, const OdDbLayoutPtr& b) {
        return a->getTabOrder() < b->getTabOrder();
    });
    return sheets;
}

// Numbers the sheets 1, 2, ... in the given order.
void renumber(std::vector<OdDbLayoutPtr>& sheets)
{
    OdInt16 order = 1;
    for (OdDbLayoutPtr& sheet : sheets) {
        if (sheet->getTabOrder() != order)
            sheet->setTabOrder(order);
        ++order;
    }
}

OdDbLayoutManager* layoutManagerOf(OdDbDatabase* database)
{
    OdDbHostAppServices* host = database->appServices();
    return host ? host->layoutManager() : nullptr;
}

void newSheet(const Run& run, const QString& name)
{
    OdDbDatabase* database = drawingOf(run);
    if (name.trimmed().isEmpty()) {
        run.Say(tr("The sheet name cannot be empty."));
        return;
    }
    if (!database->findLayoutNamed(OdString(name)).isNull()) {
        run.Say(tr("A sheet named \"%1\" already exists.").arg(name));
        return;
    }
    OdDbObjectPtr tableObject = KrOpenForReadOrNull(database->getBlockTableId());
    const auto* table = OdDbSymbolTable::cast(tableObject.get());
    if (!table)
        throw OdError(eNotApplicable, OdString("The drawing has no block table"));
    QString blockName;
    for (int n = 0; blockName.isEmpty() || table->has(OdString(blockName)); ++n)
        blockName = QStringLiteral("*Paper_Space%1").arg(n);
    tableObject.release();
    OdDbObjectPtr dictionaryObject;
    if (database->getLayoutDictionaryId().openObject(dictionaryObject, OdDb::kForWrite) != eOk ||
        !OdDbDictionary::cast(dictionaryObject.get()))
        throw OdError(eNotApplicable, OdString("The drawing has no layout dictionary"));
    const OdInt16 order = OdInt16(sheetsInOrder(database, OdDb::kForRead).size() + 1);
    const OdDbObjectId blockId = AddBlock(database, blockName, OdGePoint3d());
    OdDbLayoutPtr layout = OdRxObjectImpl<OdDbLayout>::createObject();
    layout->setLayoutName(OdString(name));
    layout->setTabOrder(order);
    layout->setBlockTableRecordId(blockId);
    const OdDbObjectId layoutId = OdDbDictionary::cast(dictionaryObject.get())->setAt(OdString(name), layout.get());
    OdDbObjectPtr blockObject;
    if (blockId.openObject(blockObject, OdDb::kForWrite) == eOk)
        if (auto* block = OdDbBlockTableRecord::cast(blockObject.get()))
            block->setLayoutId(layoutId);
    if (OdDbLayoutManager* manager = layoutManagerOf(database))
        manager->fireLayoutCreated(OdString(name), layoutId);
}

void deleteSheet(const Run& run, const QString& name)
{
    OdDbDatabase* database = drawingOf(run);
    const OdDbObjectId id = database->findLayoutNamed(OdString(name));
    if (id.isNull()) {
        run.Say(tr("The drawing has no layout named \"%1\".").arg(name));
        return;
    }
    std::vector<OdDbLayoutPtr> sheets = sheetsInOrder(database, OdDb::kForRead);
    const auto found = std::find_if(sheets.begin(), sheets.end(),
                                    [&](const OdDbLayoutPtr& sheet) { return sheet->objectId() == id; });
    if (found == sheets.end()) {
        run.Say(tr("The Model tab cannot be deleted."));
        return;
    }
    if (sheets.size() < 2) {
        run.Say(tr("The sheet \"%1\" is the drawing's only sheet and cannot be deleted.").arg(name));
        return;
    }
    const QString layoutName = QString((*found)->getLayoutName());
    if (database->currentLayoutId() == id) {
        const auto next = found + 1 != sheets.end() ? found + 1 : found - 1;
        if (!activate(run, QString((*next)->getLayoutName())))
            return;
    }
    const OdDbObjectId blockId = (*found)->getBlockTableRecordId();
    sheets.clear();
    OdDbLayoutManager* manager = layoutManagerOf(database);
    if (manager)
        manager->fireLayoutToBeRemoved(OdString(layoutName), id);
    OdDbObjectPtr dictionaryObject;
    if (database->getLayoutDictionaryId().openObject(dictionaryObject, OdDb::kForWrite) == eOk)
        if (auto* dictionary = OdDbDictionary::cast(dictionaryObject.get()))
            for (const OdDbDictionary::Entry& entry : dictionary->entries())
                if (entry.id == id) {
                    const OdString key = entry.name;
                    dictionary->remove(key);
                    break;
                }
    dictionaryObject.release();
    OdDbObjectPtr blockObject;
    if (!blockId.isNull() && blockId.openObject(blockObject, OdDb::kForWrite) == eOk) {
        if (auto* block = OdDbBlockTableRecord::cast(blockObject.get()))
            for (const OdDbObjectId& entity : block->entityIds()) {
                OdDbObjectPtr object;
                if (entity.openObject(object, OdDb::kForWrite) == eOk)
                    object->erase();
            }
        blockObject->erase();
    }
    OdDbObjectPtr layoutObject;
    if (id.openObject(layoutObject, OdDb::kForWrite) == eOk)
        layoutObject->erase();
    std::vector<OdDbLayoutPtr> rest = sheetsInOrder(database, OdDb::kForWrite);
    renumber(rest);
    if (manager)
        manager->fireLayoutRemoved(OdString(layoutName), id);
}

void moveSheet(const Run& run, const QString& name, const QString& positionText)
{
    OdDbDatabase* database = drawingOf(run);
    bool number = false;
    const int position = positionText.toInt(&number);
    const OdDbObjectId id = database->findLayoutNamed(OdString(name));
    if (id.isNull()) {
        run.Say(tr("The drawing has no layout named \"%1\".").arg(name));
        return;
    }
    if (!number || position < 1) {
        run.Say(tr("\"%1\" is no sheet position.").arg(positionText));
        return;
    }
    std::vector<OdDbLayoutPtr> sheets = sheetsInOrder(database, OdDb::kForWrite);
    const auto found = std::find_if(sheets.begin(), sheets.end(),
                                    [&](const OdDbLayoutPtr& sheet) { return sheet->objectId() == id; });
    if (found == sheets.end()) {
        run.Say(tr("The Model tab cannot be moved."));
        return;
    }
    const OdDbLayoutPtr moved = *found;
    sheets.erase(found);
    sheets.insert(sheets.begin() + std::min<size_t>(size_t(position - 1), sheets.size()), moved);
    renumber(sheets);
}

void sheetControlCommand(const Run& run)
{
    // The options of the sheet tabs and how many arguments each takes.
    struct Option
    {
        const char* name;
        int arguments;
    };
    static const Option options[] = {{"ACTIVATE", 1}, {"NEW", 1},         {"TEMPLATE", 1}, {"DELETE", 1},
                                     {"COPY", 3},     {"WITHCFGCOPY", 3}, {"TABORDER", 2}};
    QStringList keywords;
    for (const Option& option : options)
        keywords << QString::fromLatin1(option.name);
    const QString chosen = run.AskKeyword(tr("Enter a sheet option [Activate]: "), keywords, QString());
    if (chosen.isEmpty())
        return;
    if (chosen == QLatin1String("ACTIVATE")) {
        OdDbDatabase* database = drawingOf(run);
        const OdDbObjectPtr current = KrOpenForReadOrNull(database->currentLayoutId());
        const auto* layout = OdDbLayout::cast(current.get());
        const QString currentName = layout ? QString(layout->getLayoutName()) : QString();
        const QString name = run.Ask(tr("Enter the name of the layout to make current <%1>: ").arg(currentName));
        if (!name.isEmpty())
            activate(run, name);
        return;
    }
    if (chosen == QLatin1String("NEW")) {
        newSheet(run, run.Ask(tr("Enter the name of the new sheet: ")));
        return;
    }
    if (chosen == QLatin1String("DELETE")) {
        deleteSheet(run, run.Ask(tr("Enter the name of the sheet to delete: ")));
        return;
    }
    if (chosen == QLatin1String("TABORDER")) {
        const QString name = run.Ask(tr("Enter the name of the sheet to move: "));
        moveSheet(run, name, run.Ask(tr("Enter the new position of the sheet: ")));
        return;
    }
    // Read and let go: the option's arguments are no commands.
    for (const Option& option : options)
        if (chosen == QLatin1String(option.name))
            for (int i = 0; i < option.arguments; ++i)
                run.Ask(QString());
    run.Say(tr("The sheet option %1 is not available.").arg(chosen));
}

void setViewportNumber(const Run& run, OdInt16 number)
{
    odSysVarDictionary()->setValue(drawingOf(run), OdString("CVPORT"), OdResBuf::newRb(kRtShort, number).get());
    run.document->Redraw();
}

// The name of the layout of the paper-space block: the sheet worked on
// last; empty when the drawing has none.
QString lastSheetName(OdDbDatabase* database)
{
    const OdDbObjectId paper = database->getPaperSpaceId();
    const OdDbObjectPtr dictionaryObject = KrOpenForReadOrNull(database->getLayoutDictionaryId());
    const auto* dictionary = OdDbDictionary::cast(dictionaryObject.get());
    if (paper.isNull() || !dictionary)
        return QString();
    for (const OdDbDictionary::Entry& entry : dictionary->entries()) {
        const OdDbObjectPtr object = KrOpenForReadOrNull(entry.id);
        const auto* layout = OdDbLayout::cast(object.get());
        if (layout && layout->getBlockTableRecordId() == paper)
            return QString(layout->getLayoutName());
    }
    return QString();
}

void sheetModeCommand(const Run& run)
{
    OdDbDatabase* database = drawingOf(run);
    if (KrIsModelLayoutActive(database)) {
        const QString sheet = lastSheetName(database);
        if (sheet.isEmpty())
            run.Say(tr("The drawing has no sheet."));
        else
            activate(run, sheet);
        return;
    }
    if (KrIsModelSpaceActive(database))
        setViewportNumber(run, 1);
}

// The number of the viewport of the sheet that model space is worked in:
// the sheet's last current one, else the first one on; 0 for none.
OdInt16 modelViewportOf(OdDbDatabase* database)
{
    const OdDbObjectPtr object = KrOpenForReadOrNull(database->currentLayoutId());
    const auto* sheet = OdDbLayout::cast(object.get());
    if (!sheet)
        return 0;
    const auto usable = [](const OdDbObjectId& id) -> OdInt16 {
        const OdDbObjectPtr entity = KrOpenForReadOrNull(id);
        const auto* viewport = OdDbViewport::cast(entity.get());
        return viewport && viewport->number() > 1 && viewport->isOn() && viewport->status() >= 0 ? viewport->number()
                                                                                                 : 0;
    };
    if (const OdInt16 last = usable(sheet->activeViewportId()))
        return last;
    for (const OdDbObjectId& id : sheet->getViewportArray())
        if (const OdInt16 number = usable(id))
            return number;
    return 0;
}

void modelModeCommand(const Run& run)
{
    OdDbDatabase* database = drawingOf(run);
    if (KrIsModelSpaceActive(database))
        return;
    const OdInt16 number = modelViewportOf(database);
    if (number == 0) {
        run.Say(tr("The sheet has no viewport to work in."));
        return;
    }
    setViewportNumber(run, number);
}

} // namespace

namespace KrExt {
void AddLayoutCommands(std::vector<OdEdCommandPtr>& commands)
{
    commands.push_back(MakeCommand("SHEET_CONTROL", sheetControlCommand));
    commands.push_back(MakeCommand("SHEETMODE", sheetModeCommand));
    commands.push_back(MakeCommand("MODELMODE", modelModeCommand));
}

void ShowCurrentLayout(CKrDocument* document)
{
    CKrDatabase* database = DatabaseOf(document);
    CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr;
    if (!database || !device)
        return;
    const OdDbObjectId current = database->currentLayoutId();
    if (current.isNull() || current == device->GetCurrentLayout())
        return;
    const OdDbObjectPtr object = KrOpenForReadOrNull(current);
    const auto* layout = OdDbLayout::cast(object.get());
    OdDbHostAppServices* host = database->appServices();
    if (layout && host)
        host->layoutManager()->fireLayoutSwitched(layout->getLayoutName(), current);
}
} // namespace KrExt
