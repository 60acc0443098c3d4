// The action recorder's commands: ACTRECORD starts recording the active
// drawing's actions, ACTSTOP stops it and saves what was recorded as an
// action macro under the name asked for (its file in the action folder,
// ACTPATH; typing the name plays it), ACTUSERMESSAGE puts a message into
// the macro that playing it shows, ACTUSERINPUT makes an answer one that
// the user gives when the macro plays (typed at a prompt: that prompt's
// answer; else the last answer recorded), and ACTBASEPOINT sets the point
// that relative coordinates ("@x,y") start from, recorded like any answer.
#include "KrActionMacro.h"
#include "KrActionRecorder.h"
#include "KrExtCommandsSupport.h"
#include "KrHostAppServices.h"
#include "KrUserIO.h"
#include "OdDbDatabase.h"
#include <QDir>

using namespace KrExt;

namespace {

constexpr unsigned kAlertInformation = 0x40; // an OK button, the information icon

CKrActionRecorder* recorderOf(const Run& run)
{
    CKrActionRecorder* recorder = run.document->GetActionRecorder();
    if (!recorder)
        throw OdError(eNotApplicable, OdString("The drawing has no action recorder"));
    return recorder;
}

CKrActionMacroManager* macroManager(const Run& run)
{
    CKrActionMacroManager* macros = run.services->GetActionMacroManager();
    if (!macros)
        throw OdError(eNotApplicable, OdString("The program keeps no action macros"));
    return macros;
}

// Whether the records hold anything a macro plays.
bool anythingToPlay(const CKrActionRecordArray& records)
{
    for (const CKrActionRecordPtr& record : records)
        if (record && (record->IsUserAction() || dynamic_cast<const CKrPropertyChanged*>(record.get())))
            return true;
    return false;
}

// A text answer in which blanks belong to the text; empty for Enter;
// cancel throws.
QString askText(const Run& run, const QString& prompt, const QString& defaultText = QString())
{
    CKrString text;
    const int code = run.io->GetString(true, CKrString(QLatin1Char('\n') + prompt), CKrString(defaultText), &text);
    if (code == kRtCancel || code == kRtError)
        throw OdEdCancel();
    if (code != kRtNorm && code != kRtKeyword)
        return defaultText;
    const QString answer = QString(text).trimmed();
    return answer.isEmpty() ? defaultText : answer;
}

void actRecordCommand(const Run& run)
{
    CKrActionRecorder* recorder = recorderOf(run);
    if (recorder->IsRecording()) {
        run.Say(tr("The action recorder is recording already."));
        return;
    }
    if (recorder->IsPlaying()) {
        run.Say(tr("An action macro is playing: nothing is recorded."));
        return;
    }
    recorder->StartRecording(true, 0);
    run.Say(tr("Recording actions. ACTSTOP ends the recording and saves it as an action macro."));
}

void actStopCommand(const Run& run)
{
    CKrActionRecorder* recorder = recorderOf(run);
    if (!recorder->IsRecording()) {
        run.Say(tr("The action recorder is not recording."));
        return;
    }
    CKrActionRecordArray records;
    recorder->StopRecording(records);
    if (!anythingToPlay(records)) {
        run.Say(tr("No actions were recorded: no action macro is saved."));
        return;
    }
    CKrActionMacroManager* macros = macroManager(run);
    // The next free numbered name is offered.
    QString offered;
    for (int i = 0; i < 1000 && (offered.isEmpty() || !QString(macros->CheckNewMacroName(CKrString(offered))).isEmpty());
         ++i)
        offered = macros->NewMacroName();
    for (;;) {
        QString name;
        try {
            name = askText(run, tr("Enter action macro name <%1>: ").arg(offered), offered);
        } catch (const OdEdCancel&) {
            run.Say(tr("The recorded actions were discarded."));
            throw;
        }
        const QString problem = macros->CheckNewMacroName(CKrString(name));
        if (!problem.isEmpty()) {
            run.Say(problem);
            continue;
        }
        const bool written = macros->AddMacro(records, CKrString(name), true);
        const QString path = QDir::toNativeSeparators(QDir::cleanPath(macros->GetMacroFilePath(CKrString(name))));
        if (written)
            run.Say(tr("Action macro \"%1\" is saved as %2. Type its name to play it.").arg(name, path));
        else if (macros->FindMacro(CKrString(name)))
            run.Say(tr("Action macro \"%1\" could not be written to %2; it can be played until the program ends, "
                       "which tries to write it again.")
                        .arg(name, path));
        else
            run.Say(tr("Action macro \"%1\" could not be made.").arg(name));
        return;
    }
}

void actUserMessageCommand(const Run& run)
{
    const QString text = askText(run, tr("Enter message for the user: "));
    if (text.isEmpty())
        return;
    CKrActionRecorder* recorder = recorderOf(run);
    if (recorder->IsRecording()) {
        run.Say(tr("The message is shown when the action macro plays."));
        return;
    }
    run.Say(text);
    if (recorder->IsPlaying()) {
        CKrHostAppServices* host = run.services->GetHostAppServices();
        run.services->ShowAlert(CKrString(text), host ? CKrString(host->product()) : CKrString(), kAlertInformation);
    }
}

void actUserInputCommand(const Run& run)
{
    CKrActionRecorder* recorder = recorderOf(run);
    if (!recorder->IsRecording()) {
        run.Say(tr("The action recorder is not recording: there is no answer to ask of the user."));
        return;
    }
    switch (recorder->RequestUserInput()) {
    case CKrActionRecorder::UserInputMark::kWaitingPrompt:
        run.Say(tr("The answer to this prompt is asked of the user when the action macro plays."));
        break;
    case CKrActionRecorder::UserInputMark::kLastAnswer:
        run.Say(tr("The last recorded answer is asked of the user when the action macro plays."));
        break;
    case CKrActionRecorder::UserInputMark::kNone:
        run.Say(tr("No answer is recorded yet that could be asked of the user."));
        break;
    }
}

void actBasePointCommand(const Run& run)
{
    OdGePoint3d point;
    if (!run.AskPoint(tr("Specify base point: "), point))
        return;
    if (CKrDatabase* database = DatabaseOf(run.document))
        database->setLASTPOINT(point);
}

} // namespace

namespace KrExt {
void AddActionCommands(std::vector<OdEdCommandPtr>& commands)
{
    commands.push_back(MakeCommand("ACTRECORD", actRecordCommand));
    commands.push_back(MakeCommand("ACTSTOP", actStopCommand));
    // These run inside a command too, at its prompts.
    commands.push_back(MakeCommand("ACTUSERMESSAGE", actUserMessageCommand, OdEdCommand::kTransparent));
    // Only marks what is recorded: it is no action of the macro itself.
    commands.push_back(MakeCommand("ACTUSERINPUT", actUserInputCommand,
                                   OdEdCommand::kTransparent | kKrNoActionRecording));
    commands.push_back(MakeCommand("ACTBASEPOINT", actBasePointCommand, OdEdCommand::kTransparent));
}
} // namespace KrExt
