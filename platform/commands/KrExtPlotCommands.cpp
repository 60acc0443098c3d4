// PLOT and -PLOT: the current layout plotted on the command line, into a
// PDF file or on the printer its plot settings name (else the machine's
// default printer), through the plot library's engines as an automation
// client's plot goes; with the print stamp when it is switched on.
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrLogger.h"
#include "KrPlotEngine.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include <QDir>
#include <QFileInfo>

using namespace KrExt;

namespace {

CKrPreferencesOutput* outputPreferences(const Run& run)
{
    CKrProfile* profile = run.services->GetProfileManager().GetCurrentProfile();
    return profile ? profile->GetPreferences().GetOutput() : nullptr;
}

// The file a plot of the layout goes to by default: beside the drawing (in
// the current folder for a drawing without a file), named after the drawing
// and the layout.
QString defaultPlotFile(CKrDocument* document, const QString& layout)
{
    const QFileInfo drawing(QString(document->GetFileName()));
    const QString base = drawing.completeBaseName().isEmpty() ? QStringLiteral("Drawing") : drawing.completeBaseName();
    const QString name = base + QLatin1Char('-') + layout + QStringLiteral(".pdf");
    return drawing.isAbsolute() ? drawing.dir().filePath(name) : name;
}

void plotCommand(const Run& run)
{
    const OdDbDatabasePtr database = run.document->GetDatabase();
    if (!database)
        return;
    const OdDbObjectId layoutId = database->currentLayoutId();
    const OdDbObjectPtr object = layoutId.isNull() ? OdDbObjectPtr() : layoutId.openObject();
    const OdDbLayout* layout = OdDbLayout::cast(object.get());
    if (!layout) {
        run.Say(tr("The drawing has no layout to plot."));
        return;
    }
    const QString layoutName = QString(layout->getLayoutName());
    run.Say(tr("Layout \"%1\".").arg(layoutName));

    const QString device = QStringLiteral("Device"), file = QStringLiteral("File");
    const bool toFile =
        run.AskKeyword(tr("Plot to [Device/File] <File>: "), {device, file}, file) == file;
    QString path;
    if (toFile) {
        Run::FileNameQuestion question;
        question.message = tr("Enter file name");
        question.defaultName = defaultPlotFile(run.document, layoutName);
        question.save = true;
        question.extensions = QStringLiteral("pdf");
        const Run::FileNameAnswer answer = run.AskFileName(question);
        if (answer.name.isEmpty())
            return;
        QString typed = answer.name;
        if (QFileInfo(typed).suffix().isEmpty())
            typed += QStringLiteral(".pdf");
        QString error;
        path = KrExtCheckedPath(typed, &error);
        if (path.isEmpty()) {
            run.Say(tr("Nothing was plotted: %1").arg(error));
            return;
        }
        // A name typed on the command line that names a file asks before
        // that file is replaced (the file dialog asks by itself).
        if (!answer.dialog && QFileInfo::exists(path)) {
            const QString replace = run.AskKeyword(
                tr("%1 already exists. Replace it? [Yes/No] <No>: ").arg(QDir::toNativeSeparators(path)),
                {QStringLiteral("Yes"), QStringLiteral("No")}, QStringLiteral("No"));
            if (replace != QLatin1String("Yes")) {
                run.Say(tr("Nothing was plotted."));
                return;
            }
        }
    } else if (KrPlotPrinterFor(KrPlotDeviceNameOf(layoutId)).isEmpty()) {
        // Refused before the stamp is asked for; the plot library would
        // refuse it the same.
        run.Say(tr("The machine has no printer: nothing was plotted."));
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "PLOT", 0x21, 1,
               QStringLiteral("Plot to the printer not made: the machine has no printer."));
        return;
    }

    // The stamp switch is the profile's plot-stamp preference: the answer
    // holds for later plots too.
    if (CKrPreferencesOutput* output = outputPreferences(run)) {
        const bool on = output->GetPlotStampDisplayPlotStamp();
        const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No");
        const QString answer =
            run.AskKeyword(tr("Plot stamp on? [Yes/No] <%1>: ").arg(on ? yes : no), {yes, no}, on ? yes : no);
        output->SetPlotStampDisplayPlotStamp(answer == yes);
    }

    OdArray<OdDbObjectId> layouts;
    layouts.push_back(layoutId);
    QString reason;
    switch (KrPlotLayouts(database.get(), layouts, toFile ? KrPlotKind::kFile : KrPlotKind::kDevice, path, 1,
                          &reason)) {
    case KrPlotOutcome::kPlotted:
        if (toFile)
            run.Say(tr("Layout \"%1\" plotted to %2.").arg(layoutName, QDir::toNativeSeparators(path)));
        else
            run.Say(tr("Layout \"%1\" sent to the printer %2.")
                        .arg(layoutName, KrPlotPrinterFor(KrPlotDeviceNameOf(layoutId))));
        break;
    case KrPlotOutcome::kBusy:
        run.Say(tr("Print engine is busy. Only one print can be processed at time."));
        break;
    case KrPlotOutcome::kFailed:
        run.Say(toFile ? tr("Nothing was plotted to %1: %2").arg(QDir::toNativeSeparators(path), reason)
                       : tr("Nothing was printed: %1").arg(reason));
        break;
    }
}

} // namespace

namespace KrExt {
void AddPlotCommands(std::vector<OdEdCommandPtr>& commands)
{
    // Both forms ask on the command line.
    commands.push_back(MakeCommand("PLOT", plotCommand));
    commands.push_back(MakeCommand("-PLOT", plotCommand));
}
} // namespace KrExt
