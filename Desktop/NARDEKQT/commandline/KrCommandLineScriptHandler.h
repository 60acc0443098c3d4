#pragma once
// Multi-line paste into the command line: the first line is typed, the
// complete lines after it run as a script, and the unfinished last line is
// put into the command line once the script has run.
#include "KrInterfaces.h"
#include <QString>

class CKrCommandLineScriptHandler : public CKrScriptEngineReactor
{
public:
    explicit CKrCommandLineScriptHandler(const QString& tail) : m_tail(tail) {}
    ~CKrCommandLineScriptHandler() override;
    // The script engine's scripts ended or were stopped: the handler goes.
    void OnScriptsStopped() override;
    // A later paste replaces this one: its tail is never inserted.
    void DropTail() { m_tail.clear(); }
    const QString& GetTail() const { return m_tail; }
    // The handler of the last multi-line paste; null when none waits.
    static CKrCommandLineScriptHandler* Current();

private:
    QString m_tail;
};

// Splits a pasted text with more than one line feed and runs it (see above);
// false when the text is to be pasted as it is.
bool KrHandleMultiLinePaste(const QString& text);
// Inserts plain text at the cursor of the main command window's line.
void KrInsertIntoCommandLine(const QString& text);
// Makes the text the input of the main command window's line, waiting for
// its Enter.
void KrPutIntoCommandLine(const QString& text);
