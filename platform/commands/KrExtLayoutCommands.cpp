// The layout commands that the sheet tabs, the layout previews and the
// status bar's model and sheet controls post.
//
// SHEET_CONTROL: the sheet tabs' operations. Its option ACTIVATE makes the
// named layout current through the host's layout manager: the model layout
// turns TILEMODE on, a sheet turns it off and is shown with its paper and
// viewports; the document, its tabs and the status bar follow the switch.
// A name that no layout has is refused with a message and changes nothing.
// The sheet tabs' other options (new, from a template, delete, copy,
// order) are not carried out here: they are refused with a message, their
// arguments read so that none of them runs as a command.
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
