// The add-in commands: APPLOAD loads and unloads LISP files and add-ins in
// its Load/Unload Applications dialog, or on the command line when FILEDIA
// is 0 or a script runs; -APPLOAD always asks on the command line ("?"
// lists what is loaded). The dialog lists it too. The add-in manager of the system services does the
// work (and says why a file does not load); LASTAPPLOADFOLDER remembers the
// folder of the last file chosen.
#include "KrActiveDocument.h"
#include "KrApplications.h"
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrHostAppServices.h"
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KrExt;

namespace {

CKrApplications* manager(const Run& run)
{
    try {
        return &run.services->GetApplications();
    } catch (const OdError&) {
        return nullptr; // no add-in manager
    }
}

// How a kind of add-in is called in the list.
QString kindName(const CKrAppInfo& app)
{
    switch (app.GetAppType()) {
    case 1: return tr("plug-in module");
    case 2: return tr("LISP file");
    case 4: return app.IsManaged() ? tr("managed library") : tr("C-interface library");
    case 8: return tr("TX module");
    default: return tr("add-in");
    }
}

// One line of the list of what is loaded: the file's name, its kind and
// where it lies.
QString listLine(const CKrAppInfo& app)
{
    const QFileInfo file(QString(app.GetModulePath()));
    return tr("%1 (%2) in %3").arg(file.fileName(), kindName(app), QDir::toNativeSeparators(file.absolutePath()));
}

QStringList loadedLines(const Run& run)
{
    QStringList lines;
    if (CKrApplications* apps = manager(run))
        for (const CKrAppInfo* app : apps->GetLoadedApplications(run.document))
            if (app)
                lines << listLine(*app);
    return lines;
}

void rememberFolder(const Run& run, const QString& file)
{
    CKrHostAppServices* host = run.services->GetHostAppServices();
    if (!host || file.isEmpty())
        return;
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath() + QLatin1Char('/'));
    try {
        host->SetVariable(OdString("LASTAPPLOADFOLDER"), OdResBuf::newRb(kRtString, OdString(folder)));
    } catch (const OdError&) {
        // Not kept here: nothing else depends on it.
    }
}

// The name typed or chosen as the manager takes it: a file that exists
// (in the current folder, or in LASTAPPLOADFOLDER for a bare name) by its
// full path; another name as it is, for the support folders.
QString applicationName(const QString& typed, QString* error)
{
    QString name = typed.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    const QString path = KrExtCheckedPath(name, error);
    if (path.isEmpty())
        return QString();
    if (QFileInfo(path).isFile())
        return path;
    const QString last = HostText("LASTAPPLOADFOLDER");
    if (QFileInfo(name).isRelative() && !last.isEmpty() && QFileInfo(QDir(last), name).isFile())
        return QFileInfo(QDir(last), name).canonicalFilePath();
    return name;
}

// What a load or an unload came to, and what the user is told of it.
struct Outcome
{
    bool done = false;
    QString text;
    bool said = false; // the add-in manager has put it in the history
};

Outcome loadApplication(const Run& run, const QString& name)
{
    CKrApplications* apps = manager(run);
    if (!apps)
        return {false, tr("No add-ins can be loaded here.")};
    const CKrAppInfo* app = apps->LoadApplication(run.document, CKrString(name));
    if (!app) {
        const QString why = apps->GetLastLoadError();
        if (why.isEmpty())
            return {false, tr("Cannot load %1.").arg(QDir::toNativeSeparators(name))};
        return {false, tr("Cannot load %1: %2.").arg(QDir::toNativeSeparators(name), why), true};
    }
    rememberFolder(run, app->GetModulePath());
    return {true, tr("%1 loaded.").arg(QString(app->GetModulePath()))};
}

Outcome unloadApplication(const Run& run, const QString& name)
{
    CKrApplications* apps = manager(run);
    const CKrAppInfo* app = apps ? apps->FindApplication(CKrString(name)) : nullptr;
    if (!app || !app->IsLoaded())
        return {false, tr("%1 is not loaded.").arg(name)};
    const QString path = app->GetModulePath();
    if (!apps->UnloadApplication(run.document, CKrString(path)))
        return {false, tr("%1 was not unloaded.").arg(path)};
    return {true, tr("%1 unloaded.").arg(path)};
}

void sayList(const Run& run)
{
    const QStringList lines = loadedLines(run);
    if (lines.isEmpty()) {
        run.Say(tr("No applications are loaded."));
        return;
    }
    run.Say(tr("Loaded applications:"));
    for (const QString& line : lines)
        run.Say(QStringLiteral("  ") + line);
}

// The command-line form.
void commandLineForm(const Run& run)
{
    // "?" lists what is loaded.
    const QStringList keywords{QStringLiteral("Load"), QStringLiteral("Unload"), QStringLiteral("?")};
    const QString option = run.AskKeyword(tr("Enter an option [?/Load/Unload] <Load>: "), keywords, keywords.first());
    if (option == keywords[2]) {
        sayList(run);
        return;
    }
    Run::FileNameQuestion question;
    question.commandLine = true;
    question.message = option == keywords[0] ? tr("Enter name of application to load")
                                             : tr("Enter name of application to unload");
    const QString typed = run.AskFileName(question).name;
    if (typed.trimmed().isEmpty())
        return;
    QString error;
    if (option == keywords[1]) {
        QString name = typed.trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        const Outcome outcome = unloadApplication(run, name);
        run.Say(outcome.text);
        return;
    }
    const QString name = applicationName(typed, &error);
    if (name.isEmpty()) {
        run.Say(error);
        return;
    }
    const Outcome outcome = loadApplication(run, name);
    if (!outcome.said)
        run.Say(outcome.text);
}

// The dialog's file types from the manager's filter text (descriptions and
// ";"-separated patterns, each closed by "&").
QString dialogFileTypes(const Run& run)
{
    CKrApplications* apps = manager(run);
    const QStringList parts = apps ? apps->GetFileDialogFilter().split(QLatin1Char('&')) : QStringList();
    QStringList types;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString description = parts[i];
        const int open = description.indexOf(QStringLiteral(" ("));
        if (open > 0)
            description.truncate(open);
        types << QStringLiteral("%1 (%2)").arg(description, parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' ')));
    }
    return types.isEmpty() ? QStringLiteral("so;krx;lsp;mnl") : types.join(QLatin1Char(';'));
}

// The Load/Unload Applications dialog: what is loaded, Load... (a file
// dialog that starts in LASTAPPLOADFOLDER), Unload for the chosen entry,
// and the outcome of the last of them.
void dialogForm(const Run& run)
{
    QDialog dialog(run.services->GetMainWidget());
    dialog.setObjectName(QStringLiteral("KrLoadApplicationsDialog"));
    dialog.setWindowTitle(tr("Load/Unload Applications"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Loaded applications:"), &dialog));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("loaded"));
    list->setMinimumWidth(560);
    layout->addWidget(list);
    auto* status = new QLabel(&dialog);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    layout->addWidget(status);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* load = buttons->addButton(tr("&Load..."), QDialogButtonBox::ActionRole);
    load->setObjectName(QStringLiteral("load"));
    QPushButton* unload = buttons->addButton(tr("&Unload"), QDialogButtonBox::ActionRole);
    unload->setObjectName(QStringLiteral("unload"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("close"));
    layout->addWidget(buttons);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);

    std::vector<QString> paths; // the list's files, row by row
    const auto refresh = [&] {
        list->clear();
        paths.clear();
        if (CKrApplications* apps = manager(run))
            for (const CKrAppInfo* app : apps->GetLoadedApplications(run.document)) {
                list->addItem(listLine(*app));
                paths.push_back(app->GetModulePath());
            }
        unload->setEnabled(!paths.empty());
        if (!paths.empty())
            list->setCurrentRow(int(paths.size()) - 1);
    };
    refresh();
    QObject::connect(load, &QPushButton::clicked, &dialog, [&] {
        int result = 0;
        int filterIndex = 0;
        CKrString chosen;
        CKrString folder(HostText("LASTAPPLOADFOLDER"));
        if (run.services->GetFileNameEx(result, &chosen, 0, 0, CKrString(tr("Load Application")), CKrString(),
                                        CKrString(dialogFileTypes(run)), CKrString(QStringLiteral("APPLOAD")),
                                        &filterIndex, &folder, 0, nullptr, nullptr, false) != kRtNorm ||
            chosen.isEmpty())
            return;
        const Outcome outcome = loadApplication(run, QString(chosen));
        status->setText(outcome.text);
        if (!outcome.said)
            run.Say(outcome.text);
        refresh();
    });
    QObject::connect(unload, &QPushButton::clicked, &dialog, [&] {
        const int row = list->currentRow();
        if (row < 0 || row >= int(paths.size()))
            return;
        const Outcome outcome = unloadApplication(run, paths[size_t(row)]);
        status->setText(outcome.text);
        run.Say(outcome.text);
        refresh();
    });
    dialog.exec();
}

void appLoadCommand(const Run& run)
{
    const bool dialog = KrReadVariableNumber("FILEDIA", 1) != 0 && !run.document->IsScriptRunning() &&
                        run.services->GetMainWidget();
    if (dialog)
        dialogForm(run);
    else
        commandLineForm(run);
}

} // namespace

namespace KrExt {
void AddAddinCommands(std::vector<OdEdCommandPtr>& commands)
{
    commands.push_back(MakeCommand("APPLOAD", appLoadCommand));
    commands.push_back(MakeCommand("-APPLOAD", commandLineForm));
}
} // namespace KrExt
