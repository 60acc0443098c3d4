#pragma once
// A velmc driven through its command channel like typed input (each ";"
// ends an answer), with the transcript of its command window: what it
// showed is read back, and marks sent after a text tell when it has run.
#include "KrProcessTestKit.h"
#include <QRegularExpression>
#include <doctest/doctest.h>
#include <memory>

namespace KrProcessTest {

// A velmc with its command channel, at its command prompt.
struct ChannelSession
{
    Folders ownFolders;
    const Folders& folders;
    std::unique_ptr<Velmc> velmc;
    int marks = 0;

    ChannelSession() : ChannelSession(ownFolders, {}, {}, true) {}
    // A velmc in the given folders (whose command channel is enabled) with
    // start-up arguments and environment.
    ChannelSession(const Folders& in, const QStringList& args, const QMap<QString, QString>& env, bool enable = false)
        : folders(in)
    {
        if (enable)
            EnableCommandChannel(folders, QStringLiteral("a"));
        velmc = std::make_unique<Velmc>(folders, QStringLiteral("a"), args, env);
        REQUIRE(velmc->started());
        REQUIRE_MESSAGE(velmc->waitForLog(QStringLiteral("| Execute Application\n")), velmc->report());
        // Questions and file names on the command line.
        send(QStringLiteral("FILEDIA;0;"));
    }
    void send(const QString& text) { CHECK_MESSAGE(SendCommand(folders, QStringLiteral("a"), text), text.toStdString()); }
    // Sends the text, then waits until everything sent has run.
    void run(const QString& text)
    {
        send(text);
        settle();
    }
    void settle()
    {
        const QString mark = QStringLiteral("KRMARK%1").arg(++marks);
        send(mark);
        REQUIRE_MESSAGE(velmc->waitForSessionFile(kTranscriptFile, QStringLiteral("command ") + mark),
                        velmc->report());
    }
    QString history() const { return folders.sessionFile(QStringLiteral("a"), kTranscriptFile); }
    // The history after the last mark.
    QString lastHistory() const
    {
        const QString all = history();
        const int at = all.lastIndexOf(QStringLiteral("command KRMARK%1").arg(marks - 1));
        return marks > 1 && at >= 0 ? all.mid(at) : all;
    }
    // The value shown for a variable: its prompt, answered with a value it
    // refuses (so that nothing changes).
    QString value(const QString& name)
    {
        run(name + QStringLiteral(";x;"));
        const QRegularExpression shown(QStringLiteral("Enter new value for %1 <([^>]*)>: ").arg(name));
        QRegularExpressionMatchIterator it = shown.globalMatch(lastHistory());
        QString last;
        while (it.hasNext())
            last = it.next().captured(1);
        return last;
    }
    QString openDrawing()
    {
        run(QStringLiteral("DWGNAME"));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("DWGNAME = \"([^\"]*)\"")).match(lastHistory());
        return m.hasMatch() ? m.captured(1) : QString();
    }
};

} // namespace KrProcessTest
