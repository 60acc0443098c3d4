/*
 * Decides, at the moment a box would open, whether a person is there to answer it, and sends the
 * text elsewhere when there is none. KrUnattendedCall looks at the live state of the program and
 * returns the first reason that fits. KrRefuseUnattendedDialog asks it once and passes the result
 * to KrTellUnattended, which records, logs and prints the message.
 */
#include "KrUnattended.h"
#include "KrActiveDocument.h"
#include "KrApplication.h"
#include "KrEventHelperInfo.h"
#include "KrInterfaces.h"
#include "KrLogger.h"
#include "KrMainFrame.h"
#include "KrServices.h"
#include "KrStartupSwitches.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <cstdio>

KrUnattended KrUnattendedCall(bool question)
{
    // The order of the tests decides which reason is reported: a script running inside an
    // automation call counts as automation.
    if (CKrEventHelperInfo::Get().IsInsideCOM())
        return KrUnattended::Automation;
    if (CKrScriptEngine* scripts = GetKrScriptEngine(); scripts && scripts->IsScriptActive())
        return KrUnattended::Script;
    if (CKrApplication* application = GetKrApplication()) {
        CKrMainFrame* frame = application->GetMainFrame();
        // Before the main window shows, a question is for the person who
        // started the program: there is none for a start by a client
        // (embedding) or without a screen.
        const bool unseen = application->IsEmbedding() || application->GetStartupSwitches().IsHeadless();
        // A missing frame counts as not ready. A notice is held back here at once, a question only
        // when nobody can see it.
        if ((!frame || !frame->IsUIReady()) && (!question || unseen))
            return KrUnattended::NoMainWindow;
    }
    // Before the system services exist FILEDIA is not read, and the call counts as answered by a
    // person.
    if (!question && GetKrSystemServices() && KrReadVariableNumber("FILEDIA", 1) == 0)
        return KrUnattended::FileDialogsOff;
    return KrUnattended::None;
}

QString KrUnattendedName(KrUnattended who)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("KrUnattended", text); };
    switch (who) {
    case KrUnattended::Automation: return tr("an automation call");
    case KrUnattended::Script: return tr("a script");
    case KrUnattended::NoMainWindow: return tr("the start-up");
    case KrUnattended::FileDialogsOff: return tr("a command with FILEDIA 0");
    case KrUnattended::None: break;
    }
    return QString();
}

void KrTellUnattended(KrUnattended who, const QString& title, const QString& text)
{
    CKrEventHelperInfo& info = CKrEventHelperInfo::Get();
    // Noted without the title and ahead of the early return below, so a collecting command
    // receives it too.
    info.NoteAlert(text);
    const QString titled = title.isEmpty() ? text : QStringLiteral("%1: %2").arg(title, text);
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "KrTellUnattended", 0x21, 1,
           QStringLiteral("Alert during %1: %2").arg(KrUnattendedName(who), titled));
    if (who == KrUnattended::NoMainWindow) {
        std::fprintf(stderr, "velmc: %s\n", titled.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    if (info.IsCollectingAlerts())
        return;
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteMessage(CKrString(title.isEmpty() ? text : QStringLiteral("%1:\n%2").arg(title, text)), nullptr);
}

bool KrRefuseUnattendedDialog(const QString& title, const QString& what)
{
    // Asked as a question, so FileDialogsOff cannot come back and FILEDIA 0 alone refuses no
    // dialog here.
    const KrUnattended caller = KrUnattendedCall(true);
    if (caller == KrUnattended::None)
        return false;
    KrTellUnattended(caller, title,
                     QCoreApplication::translate("KrUnattended",
                                                 "%1 was to be chosen in a dialog, which nobody can answer during "
                                                 "%2: nothing was chosen.")
                         .arg(what, KrUnattendedName(caller)));
    return true;
}
