// The commands that reach the program's user interface: PROPERTIES shows
// the properties palette and PROPERTIESCLOSE hides it, COMMANDLINE and
// COMMANDLINEHIDE show and hide the command window, TEXTEDIT edits the text of a text, a multiline
// text or a dimension, -TOOLBAR shows or hides a toolbar by its name, and
// CUILOAD and CUIUNLOAD load a customization file as a group and take a
// group away again, and PROXYSETTINGS asks for the proxy that the
// program's network access goes through. The toolbars and groups go through the C interface's
// own operations, as an add-in or LISP reaches them.
#include "KrExtCommandsSupport.h"
#include "KrAPI.h"
#include "KrLogger.h"
#include "KrMainFrame.h"
#include "KrNetworkAccess.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdFileKind.h"
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <set>
#include <string>

using namespace KrExt;

namespace {

std::wstring wideOf(const QString& text)
{
    return text.toStdWString();
}

// --- PROPERTIES ------------------------------------------------------------------------------

void propertiesCommand(const Run& run)
{
    CKrMainFrame* frame = run.services->GetMainFrame();
    if (!frame) {
        run.Say(tr("The properties palette needs the program's main window."));
        return;
    }
    frame->ShowPropertiesWindow(true);
}

// PROPERTIESCLOSE hides the palette again; COMMANDLINE and COMMANDLINEHIDE
// show and hide the command window (the palette toggles of the ribbon run
// them).
void propertiesCloseCommand(const Run& run)
{
    if (CKrMainFrame* frame = run.services->GetMainFrame())
        frame->ShowPropertiesWindow(false);
}

void commandLineCommand(const Run& run, bool show)
{
    if (CKrMainFrame* frame = run.services->GetMainFrame())
        frame->ShowCommandWindow(show);
}

// --- TEXTEDIT --------------------------------------------------------------------------------

// The text an entity shows that TEXTEDIT edits; false for other kinds.
bool editableText(const OdDbEntity* entity, QString& text)
{
    if (const auto* single = dynamic_cast<const OdDbText*>(entity))
        text = QString(single->textString());
    else if (const auto* multi = dynamic_cast<const OdDbMText*>(entity))
        text = QString(multi->contents());
    else if (const auto* dimension = dynamic_cast<const OdDbDimension*>(entity))
        text = QString(dimension->dimensionText());
    else
        return false;
    return true;
}

void setEditableText(OdDbEntity* entity, const QString& text)
{
    const OdString value(text);
    if (auto* single = dynamic_cast<OdDbText*>(entity))
        single->setTextString(value);
    else if (auto* multi = dynamic_cast<OdDbMText*>(entity))
        multi->setContents(value);
    else if (auto* dimension = dynamic_cast<OdDbDimension*>(entity))
        dimension->setDimensionText(value);
}

// The new text of one entity, asked on the command line with the present
// text offered for Enter; blanks belong to the text, so only Enter ends it.
// False (and the text left alone) for Enter.
bool askText(const Run& run, const QString& present, QString& text)
{
    CKrString answer;
    const int code = run.io->GetString(true, CKrString(tr("\nEnter new text <%1>: ").arg(present)), CKrString(),
                                       &answer);
    if (code == kRtCancel || code == kRtError)
        throw OdEdCancel();
    text = QString(answer);
    return code == kRtNorm && !text.isEmpty() && text != present;
}

void textEditCommand(const Run& run)
{
    const std::vector<OdDbObjectId> ids = run.SelectEntities(tr("Select an annotation object: "), true);
    int edited = 0;
    int others = 0;
    for (const OdDbObjectId& id : ids) {
        OdDbEntityPtr read = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
        QString present;
        if (read.isNull() || !editableText(read.get(), present)) {
            ++others;
            continue;
        }
        QString text;
        if (!askText(run, present, text))
            continue;
        read.release();
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
        if (entity.isNull()) {
            run.Say(tr("The object is on a locked layer."));
            continue;
        }
        setEditableText(entity.get(), text);
        ++edited;
    }
    if (others > 0)
        run.Say(tr("%1 object(s) hold no text to edit.").arg(others));
    if (edited > 0)
        run.document->Redraw();
}

// --- -TOOLBAR --------------------------------------------------------------------------------

void toolbarCommand(const Run& run)
{
    CKrAPI2* api = KRAPI(run.document);
    if (!api)
        return;
    const QString all = QStringLiteral("ALL");
    QString name;
    const QString keyword = run.AskKeyword(tr("Enter toolbar name or [ALL]: "), {all}, QString(), &name);
    if (keyword.isEmpty() && name.isEmpty())
        return;
    const QString show = QStringLiteral("Show");
    const QString hide = QStringLiteral("Hide");
    const QString option = run.AskKeyword(tr("Enter an option [Show/Hide] <Show>: "), {show, hide}, show);
    const int visible = option == hide ? 0 : 1;
    if (keyword == all) {
        if (api->SetAllToolBarsVisibleW(visible) != 5100)
            run.Say(tr("The toolbars cannot be shown or hidden without the program's main window."));
        return;
    }
    const std::wstring wide = wideOf(name);
    const int result = visible ? api->ShowToolBarW(wide.c_str()) : api->HideToolBarW(wide.c_str());
    if (result != 5100)
        run.Say(tr("Toolbar \"%1\" not found.").arg(name));
}

// --- CUILOAD and CUIUNLOAD -------------------------------------------------------------------

std::set<CKrUIGroup*> loadedGroups(CKrUI* ui)
{
    std::set<CKrUIGroup*> groups;
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(ui ? ui->GetGroups() : nullptr);
    for (; it && !it->IsDone(); it->Next())
        groups.insert(it->Current());
    return groups;
}

bool holds(const CKrUIRibbonTabCollection* tabs, const CKrUIRibbonTab* tab)
{
    for (unsigned i = 0; tabs && i < tabs->GetCount(); ++i)
        if (tabs->GetAt(i) == tab)
            return true;
    return false;
}

// A file CUILOAD does not load: why, on the command line and in the system
// log.
void refuseFile(const Run& run, const QString& file, const QString& why)
{
    const QString text =
        why.isEmpty() ? tr("Unable to load the customization file \"%1\".").arg(QDir::toNativeSeparators(file))
                      : tr("Unable to load the customization file \"%1\": %2").arg(QDir::toNativeSeparators(file), why);
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CUILOAD", 0x21, 1, text);
    run.Say(text);
}

void cuiLoadCommand(const Run& run)
{
    CKrAPI2* api = KRAPI(run.document);
    CKrUI* ui = run.services->GetUI();
    if (!api || !ui)
        return;
    Run::FileNameQuestion question;
    question.message = tr("Enter name of customization file to load");
    question.extensions = QStringLiteral("cuix;cui;xml");
    const Run::FileNameAnswer answer = run.AskFileName(question);
    if (answer.name.isEmpty())
        return;
    QString error;
    const QString path = KrExtCheckedPath(answer.name, &error);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // A named pipe, a device or a socket is named as what it is.
        if (!path.isEmpty())
            error = odNotRegularFileText(path);
        refuseFile(run, answer.name, error.isEmpty() ? tr("no such file") : error);
        return;
    }
    const std::set<CKrUIGroup*> before = loadedGroups(ui);
    const std::wstring wide = wideOf(path);
    if (api->LoadUIGroupW(wide.c_str()) != 5100) {
        refuseFile(run, path, QString(ui->GetLoadProblem()));
        return;
    }
    // The group's menus and ribbon tabs join the current workspace (as its
    // toolbars did), so that the interface's update that the loading
    // posted shows them; the group's toolbars that show by default show
    // (loading leaves every toolbar of the group hidden) once that update
    // has run.
    CKrUIWorkspace* workspace = ui->GetCurrentWorkspace();
    bool joined = false;
    for (CKrUIGroup* group : loadedGroups(ui)) {
        if (before.count(group))
            continue;
        CKrUIMenuItemCollection* menus = group->GetMenus();
        CKrUIMenuItemCollection* shownMenus = workspace ? workspace->GetMenus() : nullptr;
        for (unsigned i = 0; menus && shownMenus && i < menus->GetCount(); ++i)
            if (CKrUIMenuItem* menu = menus->GetAt(i); menu && !shownMenus->Contains(menu))
                joined = shownMenus->Add(menu) || joined;
        CKrUIRibbonTabCollection* tabs = group->GetRibbonTabs();
        CKrUIRibbonTabCollection* shownTabs = workspace ? workspace->GetRibbonTabs() : nullptr;
        for (unsigned i = 0; tabs && shownTabs && i < tabs->GetCount(); ++i)
            if (CKrUIRibbonTab* tab = tabs->GetAt(i); tab && !holds(shownTabs, tab))
                joined = shownTabs->Add(tab) || joined;
        QStringList shown;
        CKrUIToolbarItemCollection* toolbars = group->GetToolbars();
        for (unsigned i = 0; toolbars && i < toolbars->GetCount(); ++i) {
            CKrUIToolbarItem* toolbar = toolbars->GetAt(i);
            if (toolbar && toolbar->IsOnByDefault())
                shown << QString(toolbar->GetUID());
        }
        if (!shown.isEmpty() && QCoreApplication::instance())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [shown] {
                    if (CKrAPI2* later = KRAPI())
                        for (const QString& uid : shown) {
                            const std::wstring wide = wideOf(uid);
                            later->ShowToolBarW(wide.c_str());
                        }
                },
                Qt::QueuedConnection);
        run.Say(tr("Customization group \"%1\" loaded from \"%2\".")
                    .arg(QString(group->GetName()), QDir::toNativeSeparators(path)));
    }
    // The workspace keeps them for the next start.
    if (joined)
        ui->SaveInterface();
}

void cuiUnloadCommand(const Run& run)
{
    CKrAPI2* api = KRAPI(run.document);
    CKrUI* ui = run.services->GetUI();
    if (!api || !ui)
        return;
    const QString name = run.Ask(tr("Enter name of customization group to unload: "));
    if (name.isEmpty())
        return;
    // Only a loaded group by its name: the C interface's unloading also
    // takes single toolbars, and the main customization stays.
    CKrUIGroup* group = ui->GetGroup(CKrString(name));
    if (!group) {
        run.Say(tr("Customization group \"%1\" not found.").arg(name));
        return;
    }
    if (group == ui->GetMainGroup()) {
        run.Say(tr("The main customization group \"%1\" cannot be unloaded.").arg(QString(group->GetName())));
        return;
    }
    const QString shown = QString(group->GetName());
    const std::wstring wide = wideOf(shown);
    if (api->UnloadUIGroupW(wide.c_str()) != 5100) {
        run.Say(tr("Unable to unload the customization group \"%1\".").arg(shown));
        return;
    }
    run.Say(tr("Customization group \"%1\" unloaded.").arg(shown));
}

// --- PROXYSETTINGS ------------------------------------------------------------------------

// The network access manager's proxy dialog; the proxy accepted there is
// the one the program's requests go through from then on (in place of the
// system's proxy configuration, when that was in use) and is stored for
// later runs.
void proxySettingsCommand(const Run& run)
{
    CKrQtNetworkAccess* network = run.services->GetNetworkAccess();
    if (!network) {
        run.Say(tr("The network access is not running."));
        return;
    }
    if (network->EditProxySettings() == 5100)
        run.Say(tr("Proxy settings accepted."));
    else
        run.Say(tr("Proxy settings unchanged."));
}

} // namespace

namespace KrExt {
void AddUICommands(std::vector<OdEdCommandPtr>& commands)
{
    const OdInt32 noMarker = OdEdCommand::kNoUndoMarker;
    // The palette shows what is picked: the pickfirst set stays.
    commands.push_back(MakeCommand("PROPERTIES", propertiesCommand,
                                   noMarker | OdEdCommand::kTransparent | OdEdCommand::kKeepPickset));
    commands.push_back(MakeCommand("PROPERTIESCLOSE", propertiesCloseCommand,
                                   noMarker | OdEdCommand::kTransparent | OdEdCommand::kKeepPickset));
    commands.push_back(MakeCommand("COMMANDLINE", [](const Run& run) { commandLineCommand(run, true); },
                                   noMarker | OdEdCommand::kTransparent | OdEdCommand::kKeepPickset |
                                       kRunsWithoutDocument));
    commands.push_back(MakeCommand("COMMANDLINEHIDE", [](const Run& run) { commandLineCommand(run, false); },
                                   noMarker | OdEdCommand::kTransparent | OdEdCommand::kKeepPickset |
                                       kRunsWithoutDocument));
    commands.push_back(MakeCommand("TEXTEDIT", textEditCommand, OdEdCommand::kUsePickset));
    commands.push_back(MakeCommand("-TOOLBAR", toolbarCommand, noMarker));
    commands.push_back(MakeCommand("CUILOAD", cuiLoadCommand, noMarker));
    commands.push_back(MakeCommand("CUIUNLOAD", cuiUnloadCommand, noMarker));
    commands.push_back(MakeCommand("PROXYSETTINGS", proxySettingsCommand, noMarker | kRunsWithoutDocument));
}
} // namespace KrExt
