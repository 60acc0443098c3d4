#pragma once
// Modal boxes in calls that nobody answers. A box waits for a click; when
// the call that meets it came from no person at the screen, the click never
// comes and the caller waits for ever. Such a call gets no box: what the
// box would have said goes where that caller reads (the command window and
// the system log; an automation client gets it as the reason of its
// call's refusal), and a question takes its default answer.
//
// Nobody answers during an automation client's call and while a script
// runs; a box that only tells something (one OK button) has nobody to read
// it while the main window is not up (the start before it shows, the end
// after it went; a question neither, in a program that a client started or
// that runs without a screen) and needs none under FILEDIA 0 (what a
// command says goes to the command line there). A question under FILEDIA 0
// is still asked: a person typed the command. GUI thread. (The message box's own answer
// without a box: CKrMessageBox::UnattendedAnswer.)
#include <QString>

enum class KrUnattended
{
    None,         // a person answers
    Automation,   // an automation client's call
    Script,       // a running script
    NoMainWindow, // the start before the main window shows, or the end after it
    FileDialogsOff, // a command under FILEDIA 0 (boxes that only tell)
};

// Who would have to answer a box now; question: whether the box asks
// something (more than an OK button).
KrUnattended KrUnattendedCall(bool question);
inline bool KrNobodyAnswers(bool question)
{
    return KrUnattendedCall(question) != KrUnattended::None;
}
// The call's kind in words, for records: "an automation call", "a script",
// "the start-up", "a command with FILEDIA 0".
QString KrUnattendedName(KrUnattended who);
// Says what a box (title, text) would have said, where the caller reads it:
// the text is noted for the call (CKrEventHelperInfo::NoteAlert: the
// automation client's reason, a collecting command's), written to the
// command window unless a command collects it, and to the system log as
// "Alert during <who>: <title>: <text>"; while the main window is not up
// it goes to standard error too.
void KrTellUnattended(KrUnattended who, const QString& title, const QString& text);

// A dialog that asks a person to choose something (a file, a colour): when
// nobody answers the call, says so (as KrTellUnattended: "<what> was to be
// chosen in a dialog, which nobody can answer during <who>: nothing was
// chosen.") and answers true, and the caller opens no dialog; false, with
// nothing said, when a person answers.
bool KrRefuseUnattendedDialog(const QString& title, const QString& what);
