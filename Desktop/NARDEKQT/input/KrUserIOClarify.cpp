// The clarification of a typed keyword that fits several options.
#include "KrActiveDocument.h"
#include "KrDocumentManager.h"
#include "KrDynamicInputTracker.h"
#include "KrExpressionParser.h"
#include "KrKeywordTable.h"
#include "KrSystemServices.h"
#include "KrUserIOImpl.h"
#include "OdResBuf.h"
#include <QCoreApplication>
#include <gsl/gsl>

namespace {
// The leading line feed puts each message on a line of its own and stays outside the translated
// text.
CKrString clarifyTr(const char* text)
{
    return CKrString(QStringLiteral("\n") + QCoreApplication::translate("CKrUserIOImpl", text));
}
} // namespace

// Asks until the reply fits exactly one keyword, then returns kRtNorm with that keyword in answer.
// Cancel, error, 5027 and a reply that fits nothing end the loop with their code and leave answer
// unchanged.
int CKrUserIOImpl::ResolveAmbiguousKeyword(const CKrKeywordTable& table, const OdArray<int>& candidates,
                                           CKrString& answer)
{
    // A table of its own: the abbreviations come again from the capitals.
    CKrKeywordTable clarification;
    // All of the table's keywords are taken over, not just the candidates, so a reply may also
    // name another option.
    clarification.SetKeywords(table.GlobalKeywords(), table.LocalKeywords());
    const CKrString ambiguous = clarifyTr("Ambiguous response, please clarify...");
    const CKrString invalid = clarifyTr("Invalid option keyword.");
    const auto write = [this](const CKrString& text) {
        if (CKrSystemServices* services = GetKrSystemServices())
            services->WriteToCommandWindow(text, m_document, false);
    };
    write(ambiguous);
    const CKrString prompt = KrClarificationPrompt(table, candidates);
    bool emptyBefore = false;
    for (;;) {
        // The tooltip asks as well: back to pointer input, the message that
        // led here (the refusal of an empty answer, else the ambiguity)
        // above the question, marked as a clarification for the wait.
        if (CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(ACTIVE_DOCUMENT())) {
            dynamic->SetSwitchToPointerInput(true);
            dynamic->updatePrompt(CKrString(QString(emptyBefore ? invalid : ambiguous) + QString(prompt)));
            dynamic->SetAmbiguousResponse(true);
        }
        // Runs at the end of each round, through continue as well as return, and looks the tracker
        // up again because the active document may have changed during the wait.
        const auto unmark = gsl::finally([] {
            if (CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(ACTIVE_DOCUMENT()))
                dynamic->SetAmbiguousResponse(false);
        });
        // Cleared only after the tooltip text has used it, so the refusal shows for one round.
        emptyBefore = false;
        const CKrCommandExpression read = Wait(prompt, false, false, 6, 0, nullptr, nullptr);
        // A borrowed pointer: read owns the buffer and lives until the end of the round.
        const OdResBuf* buffer = read.GetBuffer().get();
        // A missing buffer counts as kRtNone and leads to the question being asked again.
        const int type = buffer ? buffer->restype() : kRtNone;
        if (type == kRtCancel || type == kRtError) {
            EchoAnswer(read);
            return type;
        }
        if (type == 5027)
            return 5027;
        if (type != kRtString)
            continue;
        EchoAnswer(read);
        QString text = CKrString(buffer->getString());
        // Blanks go first, then line feeds: "ab", line feed, blank becomes "ab".
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        // Recorded before the checks, so an empty or unmatched reply also replaces the last input.
        m_lastInput = CKrString(text);
        if (text.isEmpty()) {
            emptyBefore = true;
            CKrExpressionParser* parser = m_document ? m_document->GetCurrentExpressionParser() : nullptr;
            if (!parser || !parser->IsCommandOutputSuppressed())
                write(invalid);
            continue;
        }
        CKrString matched;
        OdArray<int> indices;
        clarification.Match(CKrString(text), matched, indices);
        // One match settles it, none returns an error, and two or more repeat the message and the
        // question.
        if (indices.size() == 1) {
            answer = matched;
            return kRtNorm;
        }
        if (indices.isEmpty())
            return kRtError;
        write(ambiguous);
    }
}
