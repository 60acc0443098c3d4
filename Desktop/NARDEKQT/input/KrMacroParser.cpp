/*
 * Runs the text of a menu macro step by step. NextToken cuts the text into words and control
 * sequences; ProcessToken carries out control sequences at once and gathers words into one line,
 * pulling further tokens through NextMacroToken until something such as a line end, a pause or a
 * cancel ends the step. The line is kept in the document's input buffer, so it can outlast a step,
 * and SubmitLine hands it to the base class. m_split tells text cut here from whole tokens. Bit 0
 * of MENUECHO is saved at construction and put back at destruction.
 */
#include "KrMacroParser.h"
#include "KrCommandLine.h"
#include "KrCommandToken.h"
#include "KrCommandWindow.h"
#include "KrDIESELParser.h"
#include "KrDocumentManager.h"
#include "KrDrawingQueries.h"
#include "KrHostAppServices.h"
#include "KrMainFrame.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdSysVarDict.h"
#include <QCoreApplication>
#include <QCursor>
#include <memory>

namespace {

CKrHostAppServices* macroHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// The control sequence at the position ("^C", "*^C"), or 0 characters.
int macroControlLength(const QString& text, int at)
{
    // The three-character form is tested first, since its "*" would otherwise pass as an ordinary
    // character. Any character after a "^" makes a control sequence; a "^" at the very end is
    // plain text.
    if (at + 2 < text.size() && text.at(at) == QLatin1Char('*') && text.at(at + 1) == QLatin1Char('^') &&
        text.at(at + 2).toUpper() == QLatin1Char('C'))
        return 3;
    if (at + 1 < text.size() && text.at(at) == QLatin1Char('^'))
        return 2;
    return 0;
}

bool macroIsControlStart(const QString& text, int at)
{
    const QChar c = text.at(at);
    return macroControlLength(text, at) > 0 || c == QLatin1Char(';') || c == QLatin1Char('\\') ||
           c == QChar(27);
}

OdResBufPtr macroResult(int type) { return OdResBuf::newRb(type); }

OdResBufPtr macroString(const QString& text) { return OdResBuf::newRb(kRtString, OdString(text)); }

QString macroTr(const char* text) { return QCoreApplication::translate("CKrCommandParser", text); }

} // namespace

// Bit 0 is read before any token runs, because "^P" may flip it during the macro and the
// destructor needs the starting state.
CKrMacroParser::CKrMacroParser(CKrDocument* document, const CKrCommandExpressionPtr& expression)
    : CKrCommandParser(document, expression)
{
    CKrHostAppServices* host = macroHost();
    m_savedMenuEcho = host && (host->getMENUECHO() & 1) != 0;
}

CKrMacroParser::~CKrMacroParser()
{
    // Bit 0 as it was before the step, every other bit as it is now.
    CKrHostAppServices* host = macroHost();
    if (!host)
        return;
    const OdInt16 now = host->getMENUECHO();
    const OdInt16 restored = OdInt16((now & ~1) | (m_savedMenuEcho ? 1 : 0));
    if (restored != now) {
        try {
            host->setMENUECHO(restored);
        } catch (...) {
            // A destructor does not throw; the variable keeps its value.
        }
    }
}

// Evaluates each "$M=" section with a DIESEL parser of its own and joins the results. "$M=a$m=b"
// splits into an empty part, "a" and "b". The text is replaced only when the answer is true.
bool CKrMacroParser::PrepareStringToParse(QString& text)
{
    if (!text.startsWith(QLatin1String("$M")) && !text.startsWith(QLatin1String("$m")))
        return false;
    // Split at every "$M=" and "$m=" (empty parts kept).
    QStringList parts;
    int from = 0;
    for (int at = 0; at + 2 < text.size(); ++at) {
        if (text.at(at) == QLatin1Char('$') && (text.at(at + 1) == QLatin1Char('M') || text.at(at + 1) == QLatin1Char('m')) &&
            text.at(at + 2) == QLatin1Char('=')) {
            parts << text.mid(from, at - from);
            from = at + 3;
            at += 2;
        }
    }
    parts << text.mid(from);
    QString joined;
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        CKrDIESELParser diesel(GetDocument(), 0);
        joined += diesel.ParseString(CKrString(part));
    }
    if (parts.size() <= 1)
        return false;
    text = joined;
    return true;
}

// The flag is cleared first because NextToken only sets it: if it is still false after GetToken,
// the token was taken whole from the expression and not cut from text.
OdResBufPtr CKrMacroParser::NextMacroToken(bool& fromText)
{
    m_split = false;
    OdResBufPtr token = GetToken();
    fromText = m_split;
    return token;
}

bool CKrMacroParser::NextToken(const QString& text, CKrString& token, int& used)
{
    m_split = true;
    const int n = text.size();
    token.clear();
    used = 0;
    if (n == 0)
        return false;
    // A cursor-menu word takes the whole rest of the macro.
    if (text.contains(QLatin1String("$P")) || text.contains(QLatin1String("$p"))) {
        token = CKrString(text);
        used = n;
        return true;
    }
    if (const int control = macroControlLength(text, 0)) {
        token = CKrString(text.left(control));
        used = control;
        return true;
    }
    if (macroIsControlStart(text, 0)) {
        token = CKrString(text.left(1));
        used = 1;
        return true;
    }
    // When blanks belong to the answer, only a line feed ends a word, so "My Layer" stays in one
    // piece.
    const bool blanksEnd = !GetIgnoreWhiteSpace();
    const auto isEnd = [&](QChar c) { return c == QLatin1Char('\n') || (blanksEnd && c == QLatin1Char(' ')); };
    // A LISP expression or a quoted text is one word.
    if ((text.at(0) == QLatin1Char('(') && !GetIgnoreLISP()) ||
        (text.at(0) == QLatin1Char('"') && !GetIgnoreDoubleQuotes())) {
        const Token t = ExtractToken(text, GetIgnoreWhiteSpace(), GetIgnoreDoubleQuotes(), GetIgnoreLISP());
        QString word = t.text;
        used = t.used;
        // The extracted text lacks the end character that used counts, so it is put back here;
        // without it ProcessToken would collect the expression but not submit it.
        if (used > 0 && used <= n && isEnd(text.at(used - 1)) && t.complete && used > 0)
            word += text.at(used - 1);
        else if (used >= n)
            // Closed at the macro's end: the implied Enter ends it.
            word += blanksEnd ? QStringLiteral(" ") : QStringLiteral("\n");
        token = CKrString(word);
        return true;
    }
    int end = 0;
    while (end < n && !isEnd(text.at(end)) && !macroIsControlStart(text, end))
        ++end;
    if (end < n && isEnd(text.at(end))) {
        token = CKrString(text.left(end + 1)); // the word with its line end
        used = end + 1;
        return true;
    }
    if (end < n) {
        // The word goes out without a line end, so "0,0" before a ";" is only collected, and the
        // ";" that follows submits it.
        token = CKrString(text.left(end)); // a control sequence follows
        used = end;
        return true;
    }
    // The macro's last word: its end is an implied Enter (a line feed when
    // blanks belong to the answer).
    token = CKrString(text + (blanksEnd ? QStringLiteral(" ") : QStringLiteral("\n")));
    used = n;
    return true;
}

// One call handles as many tokens as belong to a step. A branch that sets endPass stops the
// reading; the others go on with the next token, so the result of a toggle may be replaced by that
// of a later token. A null or non-string token is passed back unchanged.
OdResBufPtr CKrMacroParser::ProcessToken(const OdResBufPtr& in)
{
    if (!in || in->restype() != kRtString)
        return in;
    // A string of an argument list is a whole token, as typed and ended.
    if (!m_split)
        return CKrCommandParser::ProcessToken(in);
    CKrDocument* document = GetDocument();
    bool cancelSeen = false;
    bool clearPending = false;
    QString detached;
    QString echo;
    QChar lineEnd;
    bool submit = false;
    OdResBufPtr out = macroResult(kRtNone);
    OdResBufPtr token = in;
    // Collected text goes to the pending line; without a document there is none, so detached holds
    // it instead. echo keeps what this step still has to show and stays empty while command names
    // or output are suppressed.
    const auto collect = [&](const QString& text) {
        AppendPendingInput(text);
        if (!document)
            detached += text;
        else if (!IsCommandNamesSuppressed() && !IsCommandOutputSuppressed())
            echo += text;
    };
    while (token) {
        if (token->restype() != kRtString) {
            clearPending = true;
            break;
        }
        const QString text = token->getString();
        const QString upper = text.toUpper();
        bool endPass = false;
        // A word ends with its line end (a blank, unless blanks belong to
        // the answer).
        if (!text.isEmpty() && ((text.back() == QLatin1Char(' ') && !GetIgnoreWhiteSpace()) ||
                                text.back() == QLatin1Char('\n'))) {
            collect(text.left(text.size() - 1));
            lineEnd = text.back();
            submit = true;
            endPass = true;
        } else if (upper == QLatin1String("^M") || text == QLatin1String(";")) {
            // The empty text still matters: collecting it first commits what the user has typed,
            // which then becomes part of the submitted line.
            collect(QString());
            lineEnd = QLatin1Char('\n');
            submit = true;
            endPass = true;
        } else if (text == QLatin1String("\\")) {
            // A pause: the rest of the macro waits for the user's input.
            clearPending = true;
            out = macroResult(kRtNone);
            endPass = true;
        } else if (upper == QLatin1String("*^C")) {
            if (CKrCommandContext* context = document ? document->GetCommandContext() : nullptr) {
                // The context gets a copy of the chain as it stands now, since reading on uses up
                // the parser's own.
                context->SetRepeatActive(true);
                const OdResBufPtr chain = GetExpression() ? GetExpression()->GetBuffer() : OdResBufPtr();
                if (chain)
                    context->SetRepeatExpression(chain->copyChain());
            }
            out = macroResult(kRtCancel);
        } else if (upper == QLatin1String("^I")) {
            clearPending = true;
            out = macroString(QStringLiteral("\t"));
            endPass = true;
        } else if (upper == QLatin1String("^B")) {
            ToggleSnapMode();
            out = macroResult(kRtNone);
        } else if (upper == QLatin1String("^C") && !cancelSeen) {
            // The first "^C" of a step is only remembered, and clears the active document's
            // selection when bit 0 of QAFLAGS is set. A second one falls through to the branch
            // below and cancels. So "^C^CLINE " cancels in one step and leaves "LINE " for the
            // next.
            cancelSeen = true;
            CKrSystemServices* services = GetKrSystemServices();
            CKrHostAppServices* host = macroHost();
            CKrDocument* active = nullptr;
            try {
                active = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
            } catch (const OdError&) {
                active = nullptr;
            }
            if (active && host && (host->getQAFLAGS() & 1) != 0)
                if (CKrSelectionSet* pickfirst = active->GetSelectionSet())
                    pickfirst->Clear();
        } else if (upper == QLatin1String("^C") || text == QLatin1String("^^") || text == QString(QChar(27))) {
            CancelInput();
            clearPending = true;
            out = macroResult(kRtCancel);
            endPass = true;
        } else if (upper == QLatin1String("^D")) {
            ToggleUcsDetect();
            out = macroResult(kRtNone);
        } else if (upper == QLatin1String("^E")) {
            ToggleIsoPlane();
            out = macroResult(kRtNone);
        } else if (upper == QLatin1String("^G")) {
            ToggleGridMode();
            out = macroResult(kRtNone);
        } else if (upper == QLatin1String("^H")) {
            // Text collected in this pass is not on the command line yet:
            // it is taken back here; else what the line shows.
            if (!echo.isEmpty()) {
                echo.chop(1);
                if (CKrString* pending = PendingInput())
                    if (!pending->isEmpty())
                        pending->chop(1);
            } else {
                Backspace();
            }
            out = macroString(QString(QChar(8)));
        } else if (upper == QLatin1String("^O") || upper == QLatin1String("^P") || upper == QLatin1String("^Q") ||
                   upper == QLatin1String("^T") || upper == QLatin1String("^V") || upper == QLatin1String("^W")) {
            // The condition above admits two-character sequences only, so at(1) exists and the
            // default case is "^W".
            switch (upper.at(1).toLatin1()) {
            case 'O': ToggleOrthoMode(); break;
            case 'P': ToggleMenuEcho(); break;
            case 'Q': OnControlQ(); break;
            case 'T': ToggleTabletMode(); break;
            case 'V': NextViewport(); break;
            default: ToggleSelectionCycling(); break;
            }
            out = macroResult(kRtNone);
        } else if (upper.endsWith(QLatin1String("^Z"))) {
            OnSuppressEnter();
            out = macroResult(kRtNone);
        } else if (text.startsWith(QLatin1String("$M"))) {
            // a DIESEL section left over: nothing to type
        } else if (text.contains(QLatin1String("$P")) || text.contains(QLatin1String("$p"))) {
            // NextToken puts the whole rest of the macro into such a token, so nothing of this
            // text is left to read and the step ends.
            ShowPopupMenu(text);
            clearPending = true;
            out = macroResult(kRtNone);
            endPass = true;
        } else {
            collect(text);
        }
        if (endPass)
            break;
        bool fromText = false;
        token = NextMacroToken(fromText);
        if (token && !fromText) {
            // A whole token after the text waits for the next step.
            token->setNext(GetExpression()->GetBuffer());
            // The rest of the chain has to be linked to the token before the token becomes the
            // buffer; the other way round the remaining expression would be lost.
            GetExpression()->SetBuffer(token);
            break;
        }
    }

    if (submit) {
        // The line is taken out of the pending text before the command runs:
        // a command that waits for input reads further steps of the same
        // macro, which collect a line of their own.
        QString line;
        if (CKrString* pending = PendingInput()) {
            line = *pending;
            pending->clear();
        } else {
            line = detached;
        }
        Q_UNUSED(lineEnd);
        if (cancelSeen && line.trimmed().isEmpty()) {
            // A "^C" with nothing after it on its line: an empty line here
            // would be an Enter (accepting what the prompt offers, or
            // repeating the last command) where the macro asked to cancel.
            CancelInput();
            return macroResult(kRtCancel);
        }
        // A cancelled submission drops what remains of the macro, so that its later words are not
        // taken as answers to some other prompt.
        out = SubmitLine(line);
        if (out && out->restype() == kRtCancel && GetExpression())
            GetExpression()->ClearBuffer();
        return out;
    }
    // The collected text stays on the command line after the prompt (as
    // text already handed on) until a line end submits it.
    if (document && !echo.isEmpty() && !clearPending)
        if (CKrCommandWindow* window = CommandWindow())
            if (CKrPromptState* state = window->GetPromptState(document))
                if (CKrCommandLine* line = window->GetCommandLine()) {
                    state->committed += echo;
                    line->RefreshPromptLine(true);
                }
    // After a pause, a tab, a cancel or a cursor menu the collected text is dropped. In the other
    // cases it stays in the document's buffer and the next step adds to it.
    if (clearPending)
        if (CKrString* pending = PendingInput())
            pending->clear();
    return out;
}

// MENUECHO is read at each submission, so a "^P" earlier in the same macro already counts. The
// line goes to the base class as one string, with the blanks inside it kept.
OdResBufPtr CKrMacroParser::SubmitLine(const QString& line)
{
    CKrHostAppServices* host = macroHost();
    if (host && (host->getMENUECHO() & 1) != 0)
        SuppressCommandNames();
    return CKrCommandParser::ProcessToken(macroString(line));
}

// Does nothing without a document, where ProcessToken keeps the text itself. Typed text is
// committed before the macro text is appended, so a typed "1" and a "0 " from the macro make the
// line "10".
void CKrMacroParser::AppendPendingInput(const QString& text)
{
    CKrDocument* document = GetDocument();
    if (!document)
        return;
    // What the user typed joins the line; with nothing typed the line
    // keeps the macro text it shows.
    if (CKrCommandWindow* window = CommandWindow())
        if (const CKrPromptState* state = window->GetPromptState(document);
            state && (!state->input.isEmpty() || !state->completion.isEmpty()))
            window->CommitInput(document);
    if (CKrString* pending = PendingInput())
        pending->append(text);
}

// Points into the document's own buffer, so changes take effect there at once. It is null without
// a document, which callers have to test.
CKrString* CKrMacroParser::PendingInput() const
{
    CKrDocument* document = GetDocument();
    return document ? document->GetInputBuffer() : nullptr;
}

// Handles the blank-separated assignments from left to right, so slot 0 must be filled before it
// is shown: in "$P0=Tools $P0=*" the first word puts the menu with the alias "Tools" into slot 0
// and the second opens it at the cursor.
void CKrMacroParser::ShowPopupMenu(const QString& token)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    if (!ui)
        return;
    QString rest = token;
    while (!rest.isEmpty()) {
        // A word runs to the first blank after its first character.
        const int blank = rest.indexOf(QLatin1Char(' '), 1);
        const QString word = blank < 0 ? rest : rest.left(blank);
        rest = blank < 0 ? QString() : rest.mid(blank + 1);
        const int equals = word.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        int from = equals + 1;
        while (from < word.size() && word.at(from) == QLatin1Char('='))
            ++from;
        const QString value = word.mid(from).trimmed();
        bool isNumber = false;
        // "$P0" is not a number and therefore takes slot 0, as does any other left side that is
        // not a plain decimal number; "3=Tools" goes to slot 3.
        const int readSlot = word.left(equals).toInt(&isNumber, 10);
        const int slot = isNumber ? readSlot : 0;
        if (value == QLatin1String("*")) {
            // Only the cursor menu (slot 0) is ever shown.
            if (CKrUIMenuItem* menu = ui->GetPopupMenu(0))
                ui->PopupMenuAt(menu, QCursor::pos());
            continue;
        }
        // The groups are searched in their order and the first match ends the search. Without a
        // match the slot is set to null.
        CKrUIMenuItem* found = nullptr;
        const std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui->GetGroups());
        if (groups)
            for (groups->First(); !groups->IsDone() && !found; groups->Next())
                if (CKrUIGroup* group = groups->Current())
                    found = group->FindMenuByAlias(CKrString(value));
        ui->SetPopupMenu(slot, found);
    }
}

// Empties the pending line and, when the command context is missing or empty, moves the command
// line on by a line feed. The command itself is not cancelled here: the kRtCancel that
// ProcessToken returns carries that.
void CKrMacroParser::CancelInput()
{
    CKrDocument* document = GetDocument();
    if (!document)
        return;
    CKrCommandContext* context = document->GetCommandContext();
    if (!context || context->IsEmpty())
        if (CKrSystemServices* services = GetKrSystemServices())
            services->WriteToCommandLine(CKrString(QStringLiteral("\n")));
    if (CKrString* pending = PendingInput())
        pending->clear();
}

// A false answer, for want of a drawing, a variable or a readable value, leaves value untouched,
// and the toggles then write nothing. Booleans are read as 0 or 1.
bool CKrMacroParser::GetDrawingValue(const char* name, int& value) const
{
    CKrDocument* document = GetDocument();
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (!database)
        return false;
    try {
        const OdResBufPtr read = odSysVarDictionary()->getValue(database.get(), OdString(name));
        if (!read)
            return false;
        if (std::holds_alternative<bool>(read->value()))
            value = read->getBool() ? 1 : 0;
        else
            value = int(read->getInt32());
        return true;
    } catch (const OdError&) {
        return false;
    }
}

// Reads the variable first to learn its type, then writes a buffer of the same type; kinds other
// than bool, 32-bit and 8-bit go out as 16-bit. The casts check no range, so callers must pass
// values that fit.
void CKrMacroParser::SetDrawingValue(const char* name, int value) const
{
    CKrDocument* document = GetDocument();
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (!database)
        return;
    try {
        const OdResBufPtr read = odSysVarDictionary()->getValue(database.get(), OdString(name));
        if (!read)
            return;
        OdResBufPtr written = OdResBuf::newRb(read->restype());
        const OdResBuf::Value& kind = read->value();
        if (std::holds_alternative<bool>(kind))
            written->setBool(value != 0);
        else if (std::holds_alternative<OdInt32>(kind))
            written->setInt32(OdInt32(value));
        else if (std::holds_alternative<OdInt8>(kind))
            written->setInt8(OdInt8(value));
        else
            written->setInt16(OdInt16(value));
        odSysVarDictionary()->setValue(database.get(), OdString(name), written.get());
    } catch (const OdError&) {
        // A value the drawing refuses leaves it as it was.
    }
}

void CKrMacroParser::ToggleSnapMode()
{
    int on = 0;
    if (GetDrawingValue("SNAPMODE", on))
        SetDrawingValue("SNAPMODE", on ? 0 : 1);
}

void CKrMacroParser::ToggleGridMode()
{
    int on = 0;
    if (GetDrawingValue("GRIDMODE", on))
        SetDrawingValue("GRIDMODE", on ? 0 : 1);
}

// Moves between 0 and 1; any other value goes to 0 first.
void CKrMacroParser::ToggleIsoPlane()
{
    int plane = 0;
    if (GetDrawingValue("SNAPISOPAIR", plane))
        SetDrawingValue("SNAPISOPAIR", plane == 0 ? 1 : 0);
}

// The variable belongs to the host services, not to the drawing, yet nothing changes without a
// document.
void CKrMacroParser::ToggleUcsDetect()
{
    CKrHostAppServices* host = macroHost();
    if (GetDocument() && host)
        host->setUCSDETECT(OdInt16(host->getUCSDETECT() == 0 ? 1 : 0));
}

void CKrMacroParser::ToggleTabletMode()
{
    CKrHostAppServices* host = macroHost();
    if (GetDocument() && host)
        host->setTABMODE(OdInt16(host->getTABMODE() == 0 ? 1 : 0));
}

// Goes through the main frame instead of writing ORTHOMODE here, and needs both the frame and a
// readable value. The flag passed is the new state: true when the value was 0.
void CKrMacroParser::ToggleOrthoMode()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    int ortho = 0;
    if (frame && GetDrawingValue("ORTHOMODE", ortho))
        frame->SwitchDrawingAid(QStringLiteral("ORTHO"), ortho == 0);
}

// A set bit of value 4 locks the switch. Otherwise bit 0 flips, 2 becoming 3 and 3 becoming 2, and
// command names are suppressed while it is set. The destructor undoes the flip.
void CKrMacroParser::ToggleMenuEcho()
{
    CKrHostAppServices* host = macroHost();
    if (!host)
        return;
    const OdInt16 echo = host->getMENUECHO();
    if (echo & 4)
        return;
    const OdInt16 changed = OdInt16(echo ^ 1);
    host->setMENUECHO(changed);
    SetCommandNamesSuppressed((changed & 1) != 0);
}

// Echoed macro text stands both in the pending line and in the prompt's committed text, so one
// character leaves both; otherwise the line shown and the line submitted would differ. Text still
// being typed goes first and touches neither.
void CKrMacroParser::Backspace()
{
    CKrDocument* document = GetDocument();
    if (!document)
        return;
    CKrCommandWindow* window = CommandWindow();
    CKrCommandLine* line = window ? window->GetCommandLine() : nullptr;
    CKrPromptState* state = window ? window->GetPromptState(document) : nullptr;
    if (line && state && !QString(line->GetInputText()).isEmpty()) {
        // What the user typed is taken back first.
        if (!state->input.isEmpty())
            state->input.chop(1);
    } else {
        if (CKrString* pending = PendingInput())
            if (!pending->isEmpty())
                pending->chop(1);
        if (state && !state->committed.isEmpty())
            state->committed.chop(1);
    }
    if (line && state)
        line->RefreshPromptLine(true);
}

// Collects the viewport numbers, then sets CVPORT to the one after the current, wrapping round:
// with 2, 3 and 4, a current 4 leads to index 3 % 3 = 0, which is viewport 2. A current number
// that is not in the list is written back unchanged.
void CKrMacroParser::NextViewport()
{
    CKrDocument* document = GetDocument();
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (!database)
        return;
    QList<int> numbers;
    if (KrIsModelLayoutActive(database.get())) {
        const OdDbObjectPtr tableObject = database->getViewportTableId().openObject();
        auto* table = dynamic_cast<OdDbSymbolTable*>(tableObject.get());
        if (!table)
            return;
        // The numbers are counted here, not read from the records: each "*ACTIVE" record gets the
        // next one from 2 on, in table order.
        for (const OdDbObjectId& id : table->recordIds()) {
            OdDbObjectPtr object = id.openObject();
            auto* record = dynamic_cast<OdDbSymbolTableRecord*>(object.get());
            if (record && record->getName().compare(OdString("*ACTIVE"), Qt::CaseInsensitive) == 0)
                numbers << 2 + numbers.size();
        }
    } else {
        // A paper layout: its viewports in drawing order, the sheet's own
        // (number 1) left out.
        const OdDbObjectPtr layoutObject = database->currentLayoutId().openObject();
        if (const auto* layout = dynamic_cast<const OdDbLayout*>(layoutObject.get()))
            for (const OdDbObjectId& id : layout->getViewportArray()) {
                const OdDbObjectPtr object = id.openObject();
                const auto* viewport = dynamic_cast<const OdDbViewport*>(object.get());
                if (viewport && viewport->number() > 1)
                    numbers << viewport->number();
            }
    }
    if (numbers.size() < 2)
        return;
    int current = 0;
    // Number 1 is left out of both lists above, so there is no next one to go to from it.
    if (!GetDrawingValue("CVPORT", current) || current == 1)
        return;
    const int at = numbers.indexOf(current);
    const int next = at < 0 ? current : numbers.at((at + 1) % numbers.size());
    SetDrawingValue("CVPORT", next);
}

// The sign holds the on or off state and the number the mode: 1 becomes -1 and back, 2 becomes -2
// and back. 0 has no mode to restore and becomes 2.
void CKrMacroParser::ToggleSelectionCycling()
{
    CKrHostAppServices* host = macroHost();
    CKrDocument* document = GetDocument();
    if (!document || !host)
        return;
    const OdInt16 cycling = host->getSELECTIONCYCLING();
    const OdInt16 changed = OdInt16(cycling != 0 ? -cycling : 2);
    host->setSELECTIONCYCLING(changed);
    const QString text = changed < 1 ? macroTr("Cycling Selection Off") : macroTr("Cycling Selection On");
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandLine(CKrString(QStringLiteral("&lt;") + text + QStringLiteral("&gt;")), document);
}
