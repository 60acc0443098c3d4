/*
 * Remembers what is entered in a document: command names, the answers given at prompts, and a tree
 * of command records. AddCommand decides from the token whether the answers that follow are kept
 * (m_recording), and EndValuePrompt obeys that flag. A prompt's Begin normally selects the active
 * list, which GetPreviousValue and GetNextValue browse by moving its cursor, and its End returns
 * to the idle state, so the two belong in pairs. Command records run apart from this: AddRecord
 * files each one under the innermost open record, and only top-level records reach the session
 * history and are subject to trimming.
 */
#include "KrCommandsHistory.h"
#include "KrCommandToken.h"
#include "KrDocumentManager.h"
#include "KrExpressionParser.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrSession.h"
#include "KrSystemServices.h"
#include "OdDxfCode.h"
#include "OdGi.h"
#include <algorithm>

void CKrCommandsHistory::AddCommand(const CKrCommandToken& token)
{
    // Bit of a command's flags: its name is not echoed (nor remembered).
    constexpr OdInt32 kNameNotEchoed = 0x800000;
    // Text read while the document's parser forgets its input changes
    // nothing here.
    if (IsHistoryDisabled())
        return;
    // Without a document or context the history counts as idle with no LISP active. The header has
    // this run before the token is pushed, so an empty context means that the token itself was
    // entered at the idle prompt.
    CKrCommandContext* context = m_document ? m_document->GetCommandContext() : nullptr;
    const bool lispActive = context && context->IsLISPActive();
    const bool scriptRunning = m_document && m_document->IsScriptRunning();
    const bool idle = !context || context->IsEmpty();
    const OdEdCommandPtr& command = token.GetCommand();
    bool lastMark = false;
    if (command) {
        const bool named = !(command->flags() & kNameNotEchoed);
        // A running script blocks only the recording, not lastMark. LINE at the idle prompt sets
        // both; LINE from a script sets lastMark alone; a transparent ZOOM during LINE sets
        // recording alone, as the context is not empty.
        m_recording = named && !lispActive && !scriptRunning;
        lastMark = named && !lispActive && idle && !(command->flags() & kKrCommandNoRepeat);
    } else if (token.IsLISP()) {
        // An expression evaluated while LISP or a script is active leaves the flag as the outer
        // command set it.
        if (!lispActive && !scriptRunning)
            m_recording = true;
    } else {
        // Plain text has its entry added here, because the method returns further down once
        // recording is off.
        m_recording = false;
        if (idle)
            AddValue(kCommandNames, OdResBuf::newRb(kRtString, token.GetToken().toOdString()));
    }

    QString name = token.GetToken();
    while (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('\n')))
        name.chop(1);
    // Only here is the typed text replaced, so an alias is remembered as the command's local name,
    // "+NAME" as NAME, while "+OPTIONS" keeps its sign.
    if (command && !token.IsSetVarCommand() && !QString(command->groupName()).contains(QLatin1String("LISP"))) {
        name = command->localName();
        if (name.startsWith(QLatin1Char('+')) && name.compare(QLatin1String("+OPTIONS"), Qt::CaseInsensitive) != 0)
            name.remove(0, 1);
    }
    // Must come before the return below: a command run by a script is not recorded but still
    // becomes the last command.
    if (lastMark)
        m_lastCommand = CKrString(name);
    if (!m_recording)
        return;
    // An internal command (kKrCommandNoRepeat) is no recent command either.
    if (command && idle && !(command->flags() & kKrCommandNoRepeat) && !name.isEmpty() &&
        (m_commands.isEmpty() || m_commands.last() != name)) {
        // Only a direct repeat is skipped: LINE, LINE, CIRCLE, LINE leaves LINE, CIRCLE, LINE.
        m_commands.append(name);
        while (m_commands.size() > kMaxEntries)
            m_commands.removeFirst();
    }
    // "(C:FOO)" loses three characters in front and one behind, giving FOO. The size test
    // guarantees that a character is left for chopped(1) to take.
    if (token.IsLISP() && name.startsWith(QLatin1String("(C:"), Qt::CaseInsensitive) && name.size() > 3)
        name = name.mid(3).chopped(1);
    const OdResBufPtr value = OdResBuf::newRb(kRtString, OdString(name));
    AddValue(kCommandNames, value);
    // Something entered while a prompt waits can also be browsed there. Both -1 (idle) and the
    // command-name list itself (0) are excluded, since that list has just received the value.
    if (m_activeList > kCommandNames)
        AddValue(ValueList(m_activeList), value);
}

CKrString CKrCommandsHistory::GetLastCommand(bool stepBack)
{
    if (!stepBack)
        return m_lastCommand;
    return CKrString(m_commands.isEmpty() ? QString() : m_commands.last());
}

// The last command and the command records are left alone, so GetLastCommand(false) still answers
// after this.
void CKrCommandsHistory::Clear()
{
    m_commands.clear();
    for (ValueListData& list : m_lists)
        list = ValueListData();
}

void CKrCommandsHistory::AddValue(ValueList list, const OdResBufPtr& value)
{
    if (!value || list < 0 || list >= kValueListCount)
        return;
    ValueListData& data = m_lists[list];
    const OdResBufPtr& last = data.values.isEmpty() ? OdResBufPtr() : data.values.last();
    // Type and value must both match, so an angle of 1.0 and a real of 1.0 are different entries.
    // A repeat returns before the cursor is touched; at the end of a prompt EndPrompt resets it
    // anyway.
    if (last && last->restype() == value->restype() && last->value() == value->value())
        return;
    data.values.append(value);
    while (data.values.size() > kMaxEntries)
        data.values.removeFirst();
    // Set after the trimming, because the size may have shrunk: a 257th value drops the oldest and
    // leaves the cursor at 256.
    data.cursor = data.values.size();
}

bool CKrCommandsHistory::CanBrowse() const
{
    // A document without a drawing has nothing to offer.
    return !m_document || m_document->GetDatabase();
}

bool CKrCommandsHistory::IsHistoryDisabled() const
{
    const CKrExpressionParser* parser = m_document ? m_document->GetCurrentExpressionParser() : nullptr;
    return parser && parser->IsHistoryDisabled();
}

// Keywords are stored in global form, and entries the waiting request does not offer are stepped
// over. With A, B, C stored and only B offered, Up from 3 passes C and stops at 1 (B); the next Up
// tests A at 0, finds nothing, and the forward search returns to B.
OdResBufPtr CKrCommandsHistory::BrowseKeyword(ValueListData& list, bool up)
{
    // The request that waits: the one whose Begin made the list active.
    const CKrUserIO* io = m_promptIO;
    const auto local = [&](int index) {
        CKrString text;
        const OdResBufPtr& value = list.values.at(index);
        if (io && value && value->restype() == kRtString && io->KeywordToLocal(CKrString(value->getString()), text))
            return OdResBuf::newRb(kRtString, text.toOdString());
        return OdResBufPtr();
    };
    const int count = list.values.size();
    list.cursor = std::min(list.cursor, count);
    if (up) {
        // The test comes last so that index 0 is still examined when the cursor already stands
        // there.
        do {
            if (list.cursor > 0)
                --list.cursor;
            if (list.cursor < count)
                if (OdResBufPtr found = local(list.cursor))
                    return found;
        } while (list.cursor > 0);
        // Nothing the request offers lies before: the first one forward.
        return BrowseKeyword(list, false);
    }
    // When nothing matches, the cursor ends at count, behind the newest entry, and the result is
    // null.
    while (list.cursor < count) {
        ++list.cursor;
        if (list.cursor < count)
            if (OdResBufPtr found = local(list.cursor))
                return found;
    }
    return OdResBufPtr();
}

OdResBufPtr CKrCommandsHistory::GetPreviousValue(bool showPoint)
{
    ValueListData& list = BrowsedList();
    // Cleared before any return, so the mark of the previously browsed point goes even when this
    // step yields nothing.
    m_lastPointTracker.Clear();
    if (!CanBrowse() || list.values.isEmpty())
        return OdResBufPtr();
    if (m_activeList == kKeywords)
        return BrowseKeyword(list, true);
    // The list is not empty here, so after the clamp and the step back the cursor is a valid
    // index: 3 of 3 becomes 2, and 0 stays 0.
    list.cursor = std::min(list.cursor, int(list.values.size()));
    if (list.cursor > 0)
        --list.cursor;
    const OdResBufPtr& value = list.values.at(list.cursor);
    if (showPoint && value && value->restype() == kRt3dPoint)
        m_lastPointTracker.Mark(value->getPoint3d());
    return value;
}

OdResBufPtr CKrCommandsHistory::GetNextValue(bool showPoint)
{
    ValueListData& list = BrowsedList();
    m_lastPointTracker.Clear();
    if (!CanBrowse() || list.values.isEmpty())
        return OdResBufPtr();
    if (m_activeList == kKeywords)
        return BrowseKeyword(list, false);
    // The cursor may come to rest at the size, one behind the newest entry. Stepping down from
    // there stays put and gives null, and the next Up returns the newest again.
    list.cursor = std::min(list.cursor + 1, int(list.values.size()));
    if (list.cursor >= list.values.size())
        return OdResBufPtr();
    const OdResBufPtr& value = list.values.at(list.cursor);
    if (showPoint && value && value->restype() == kRt3dPoint)
        m_lastPointTracker.Mark(value->getPoint3d());
    return value;
}

void CKrCommandsHistory::ResetValueCursor()
{
    for (ValueListData& list : m_lists)
        list.cursor = list.values.size();
}

void CKrCommandsHistory::EndPrompt()
{
    ResetValueCursor();
    m_lastPointTracker.Clear();
    m_activeList = -1;
    // The pointer is not owned; it is dropped with the prompt so that later browsing cannot reach
    // a service whose request has ended.
    m_promptIO = nullptr;
}

void CKrCommandsHistory::EndValuePrompt(ValueList list, int result, CKrUserIO* io, const OdResBufPtr& value)
{
    // A cancelled, private or unrecorded answer skips only the adding; the prompt is ended in
    // every case.
    if (result == kRtNorm && m_recording && !(io && io->IsAnswerPrivate()) && !IsHistoryDisabled())
        AddValue(list, value);
    EndPrompt();
}

void CKrCommandsHistory::BeginGetPoint(CKrUserIO*)
{
    m_activeList = kPoints;
}

void CKrCommandsHistory::EndGetPoint(int result, CKrUserIO* io, const OdGePoint3d& point)
{
    EndValuePrompt(kPoints, result, io, OdResBuf::newRb(kRt3dPoint, point));
}

void CKrCommandsHistory::BeginGetString(CKrUserIO*)
{
    // A colour prompt reads its text as a string: its list stays active.
    if (m_colorPrompts == 0)
        m_activeList = kStrings;
}

void CKrCommandsHistory::EndGetString(int result, CKrUserIO* io, const CKrString& text)
{
    // Ending the inner string prompt would reset the active list while the colour prompt still
    // waits, so EndGetColor does the closing instead.
    if (m_colorPrompts == 0)
        EndValuePrompt(kStrings, result, io, OdResBuf::newRb(kRtString, text.toOdString()));
}

void CKrCommandsHistory::BeginGetCorner(CKrUserIO*)
{
    m_activeList = kPoints;
}

void CKrCommandsHistory::EndGetCorner(int result, CKrUserIO* io, const OdGePoint3d& point)
{
    EndValuePrompt(kPoints, result, io, OdResBuf::newRb(kRt3dPoint, point));
}

void CKrCommandsHistory::BeginGetAngle(CKrUserIO*)
{
    m_activeList = kAngles;
}

void CKrCommandsHistory::EndGetAngle(int result, CKrUserIO* io, double value)
{
    EndValuePrompt(kAngles, result, io, OdResBuf::newRb(kRtAngle, value));
}

void CKrCommandsHistory::BeginGetDistance(CKrUserIO*)
{
    m_activeList = kDistances;
}

void CKrCommandsHistory::EndGetDistance(int result, CKrUserIO* io, double value)
{
    EndValuePrompt(kDistances, result, io, OdResBuf::newRb(kRtReal, value));
}

void CKrCommandsHistory::BeginGetOrientation(CKrUserIO*)
{
    m_activeList = kOrientations;
}

void CKrCommandsHistory::EndGetOrientation(int result, CKrUserIO* io, double value)
{
    EndValuePrompt(kOrientations, result, io, OdResBuf::newRb(kRtAngle, value));
}

void CKrCommandsHistory::BeginGetInteger(const int*, CKrUserIO*)
{
    m_activeList = kIntegers;
}

void CKrCommandsHistory::EndGetInteger(int result, CKrUserIO* io, int value)
{
    EndValuePrompt(kIntegers, result, io, OdResBuf::newRb(kRtLong, OdInt32(value)));
}

void CKrCommandsHistory::BeginGetScaleFactor(CKrUserIO*)
{
    m_activeList = kScaleFactors;
}

void CKrCommandsHistory::EndGetScaleFactor(int result, CKrUserIO* io, double value)
{
    EndValuePrompt(kScaleFactors, result, io, OdResBuf::newRb(kRtReal, value));
}

void CKrCommandsHistory::BeginGetKeyword(CKrUserIO* io)
{
    m_activeList = kKeywords;
    // Only keyword prompts need the service, because BrowseKeyword asks it which keywords are
    // offered and how they read locally.
    m_promptIO = io;
}

void CKrCommandsHistory::EndGetKeyword(int result, CKrUserIO* io, const CKrString& keyword)
{
    EndValuePrompt(kKeywords, result, io, OdResBuf::newRb(kRtString, keyword.toOdString()));
}

void CKrCommandsHistory::BeginGetColor(CKrUserIO*)
{
    // Counted before the text is read, so the string events that follow find a colour prompt open
    // and leave its list active.
    ++m_colorPrompts;
    m_activeList = kColors;
}

void CKrCommandsHistory::EndGetColor(int result, CKrUserIO* io, const OdCmEntityColor& color)
{
    if (m_colorPrompts > 0)
        --m_colorPrompts;
    // A true colour has 0xC2 in its top byte, which makes the signed value negative, so it cannot
    // equal a palette index from 0 to 256.
    const OdInt32 value = color.isByColor() ? OdInt32(color.serializeOut()) : OdInt32(color.colorIndex());
    EndValuePrompt(kColors, result, io, OdResBuf::newRb(kRtLong, value));
}

void CKrCommandsHistory::BeginGetReal(CKrUserIO*)
{
    m_activeList = kReals;
}

void CKrCommandsHistory::EndGetReal(int result, CKrUserIO* io, double value)
{
    EndValuePrompt(kReals, result, io, OdResBuf::newRb(kRtReal, value));
}

namespace {
// Bit of DEBUGMODE2 that keeps command records out of the session history.
constexpr OdInt32 kKrNoSessionHistoryBit = 0x2000;

// Missing services, host, variable or value all leave the session history on. The variable is read
// for each line to be written, so a change takes effect with the next top-level record.
bool KrSessionHistoryOff()
{
    CKrSystemServices* services = GetKrSystemServices();
    const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    const OdString name(QStringLiteral("DEBUGMODE2"));
    if (!host || !host->HasVariable(name))
        return false;
    const OdResBufPtr value = host->GetVariable(name);
    return value && (value->getInt32() & kKrNoSessionHistoryBit) != 0;
}
} // namespace

void CKrCommandsHistory::BeginCommandRecord(const CKrString& localName, const CKrString& globalName, OdInt32 flags)
{
    AddRecord(CKrHistoryCommand::Create(localName, globalName, flags));
}

void CKrCommandsHistory::EndCommandRecord()
{
    // Only the open mark is removed; the record stays with its parent or in m_records. A surplus
    // call does nothing.
    if (!m_openRecords.empty())
        m_openRecords.pop_back();
}

void CKrCommandsHistory::BeginUnknownCommandRecord(const CKrString& text)
{
    if (text.isEmpty()) {
        EndCommandRecord();
        return;
    }
    std::unique_ptr<CKrHistoryCommand> record = CKrHistoryCommand::Create(CKrString(), CKrString(), -1);
    // The input goes in before AddRecord, which may write the session line from the record at
    // once.
    record->AddInput(CKrHistoryArg(OdResBuf::newRb(kRtString, text.toOdString())));
    AddRecord(std::move(record));
}

void CKrCommandsHistory::AddRecord(std::unique_ptr<CKrHistoryCommand> record)
{
    // The plain pointer is taken before ownership moves to the parent or to m_records;
    // m_openRecords holds only such non-owning pointers.
    CKrHistoryCommand* added = record.get();
    if (CKrHistoryCommand* current = GetCurrentRecord()) {
        current->AddChild(std::move(record));
    } else {
        m_records.push_back(std::move(record));
        WriteSessionLine(*added);
    }
    // Must precede TrimRecords, which spares a record only if it is listed as open.
    m_openRecords.push_back(added);
    TrimRecords();
}

void CKrCommandsHistory::TrimRecords()
{
    // With a maximum of 100, nothing happens up to 120 records. At 121 with one open, the oldest
    // closed ones are deleted until 101 remain. A maximum of zero or less turns trimming off.
    const int maximum = CKrHistoryCommand::GetMaxHistorySize();
    if (maximum <= 0 || double(m_records.size()) <= 1.2 * maximum)
        return;
    // Open records are never deleted: the oldest top-level records that are
    // not open go first.
    size_t keep = size_t(maximum) + m_openRecords.size();
    auto isOpen = [this](const CKrHistoryCommand* record) {
        return std::find(m_openRecords.begin(), m_openRecords.end(), record) != m_openRecords.end();
    };
    // Erasing shifts the owning pointers, not the records themselves, so the addresses in
    // m_openRecords stay valid.
    for (auto it = m_records.begin(); it != m_records.end() && m_records.size() > keep;) {
        if (isOpen(it->get()))
            ++it;
        else
            it = m_records.erase(it);
    }
}

void CKrCommandsHistory::WriteSessionLine(const CKrHistoryCommand& record) const
{
    CKrSession* session = krSession();
    if (!session || KrSessionHistoryOff())
        return;
    QString text = record.GetText();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // All three arguments go into one arg call, which substitutes in a single pass, so a "%2"
    // inside the command text is not replaced. Without a document the text is written bare.
    if (m_document)
        text = QStringLiteral("[%2] {%3} %1")
                   .arg(text, QString::number(m_document->GetDocumentId()), CKrHistoryCommand::GetHistoryTimestamp());
    session->CmdHistory(CKrString(text));
}

namespace {
// One drawer is shared by the whole program rather than kept per document; it is null until
// SetDrawer is called.
CKrLastPointTracker::Drawer g_lastPointDrawer = nullptr;
} // namespace

void CKrLastPointTracker::SetDrawer(Drawer drawer)
{
    g_lastPointDrawer = drawer;
}

CKrLastPointTracker::Drawer CKrLastPointTracker::GetDrawer()
{
    return g_lastPointDrawer;
}
