#pragma once
// The state of a document's prompt line: what the command line shows for the
// document between the history above it and the next line end. One record
// per open document, kept by the command window and shared with its command
// line.
#include "KrString.h"
#include <QStringList>

class CKrDocument;

struct CKrPromptState
{
    // Text typed after the prompt (plain).
    CKrString input;
    // Text already handed on, shown between the prompt and the input (plain).
    CKrString committed;
    // The prompt at the start of the line (HTML).
    CKrString promptHtml;
    // What is shown after the input (HTML).
    CKrString tailHtml;
    // A completion the user picked; when not empty it stands for the input.
    CKrString completion;
    // A carriage return was printed: the next character starts the line over.
    bool carriageReturn = false;
    // The window that shows the document is visible: history lines and
    // prompt changes wait for its next paint.
    bool outputDeferred = true;
    // The input line shows the current prompt state.
    bool promptRefreshed = true;
    // Finished history lines (HTML) waiting for the next paint.
    QStringList pendingLines;

    const CKrString& ShownInput() const { return completion.isEmpty() ? input : completion; }
    void ClearTexts()
    {
        input.clear();
        committed.clear();
        promptHtml.clear();
        tailHtml.clear();
        completion.clear();
    }
};

// The HTML of a prompt line or history line as a fragment that keeps its
// blanks.
QString KrCommandLinePreservingHtml(const QString& html);
