#pragma once
// What a document remembers of what was entered in it: the names of recent
// commands and the last command (repeated by an empty entry), the values
// given at each kind of prompt (browsed with Up and Down), and the tree of
// command records, whose top-level entries also go to the session history.
#include "KrHistoryCommand.h"
#include "KrLastPointTracker.h"
#include "KrString.h"
#include "KrUserIO.h"
#include "OdResBuf.h"
#include <QList>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

class CKrCommandToken;
class CKrDocument;

class CKrCommandsHistory : public CKrInputContextReactor
{
public:
    // Most entries a list keeps; the oldest go first.
    static constexpr int kMaxEntries = 256;

    // Told of every token the command parser runs, before it is pushed on
    // the document's command context. A command (its flags lacking 0x800000,
    // no LISP active, no script running) turns the remembering of answers
    // on; a LISP expression too (no LISP active, no script running); other
    // text turns it off and, at the idle prompt, is kept in the
    // command-name list. A command entered at the idle prompt whose flags
    // lack 0x800000 and kKrCommandNoRepeat becomes the last command (its
    // local name, without a leading "+" except "+OPTIONS"; a system
    // variable or a LISP-defined command keeps the text entered) and, while
    // answers are remembered, joins the recent commands (unless it is an
    // internal one, kKrCommandNoRepeat). While answers are
    // remembered the name (a LISP call "(C:NAME)" as NAME) is added to the
    // command-name list and to the list of the prompt that waits.
    void AddCommand(const CKrCommandToken& token);
    // Without stepBack: the last command. With it: the newest of the recent
    // commands (empty when there is none).
    CKrString GetLastCommand(bool stepBack);
    // The newest of the recent commands; empty when there is none.
    CKrString PeekLastCommand() const { return CKrString(m_commands.isEmpty() ? QString() : m_commands.last()); }
    int GetCount() const { return m_commands.size(); }
    // Whether the answers of the command now running are remembered.
    bool IsRecording() const { return m_recording; }
    // Empties the recent commands and every value list.
    void Clear();

    // Values given at prompts, one list per prompt kind, oldest first, each
    // with a cursor that stands between entries (normally behind the last).
    // At the idle prompt the command-name list is browsed.
    enum ValueList
    {
        kCommandNames,
        kPoints,
        kStrings,
        kAngles,
        kDistances,
        kOrientations,
        kIntegers,
        kScaleFactors,
        kKeywords,
        kColors,
        kReals,
        kValueListCount
    };
    // Appends a value unless it equals the list's last one; the list's
    // cursor goes behind the last entry.
    void AddValue(ValueList list, const OdResBufPtr& value);
    int GetValueCount(ValueList list) const { return m_lists[list].values.size(); }
    // The list of the prompt that waits, or -1 at the idle prompt.
    int GetActiveList() const { return m_activeList; }
    // The Up and Down keys, in the active list (the command-name list when
    // no prompt waits): the value before the cursor, which steps back (and
    // stays at the oldest); the value behind it, which steps forward (null
    // once behind the newest). Null for an empty list and for a document
    // without a drawing. With showPoint, a point value is marked by the
    // last-point tracker (anything else marks nothing). At a keyword prompt
    // only the remembered keywords that the waiting request offers are
    // browsed, each answered as a string of its local keyword; Up past the
    // oldest such keyword gives the first one forward from there.
    OdResBufPtr GetPreviousValue(bool showPoint);
    OdResBufPtr GetNextValue(bool showPoint);
    // Every list's cursor goes behind its last entry.
    void ResetValueCursor();

    // The prompts of the document's user-input service: a prompt's Begin
    // makes its kind's list the active one; its End adds an accepted
    // answer (result 5100) to it while answers are remembered, unless the
    // answer is private, and ends
    // the prompt: every cursor behind its last entry, no active list.
    void BeginGetPoint(CKrUserIO* io) override;
    void EndGetPoint(int result, CKrUserIO* io, const OdGePoint3d& point) override;
    void BeginGetString(CKrUserIO* io) override;
    void EndGetString(int result, CKrUserIO* io, const CKrString& text) override;
    // Corners go to the point list; angles and orientations (as angles,
    // 5004), distances (reals, 5001) and integers (5010) to their own.
    void BeginGetCorner(CKrUserIO* io) override;
    void EndGetCorner(int result, CKrUserIO* io, const OdGePoint3d& point) override;
    void BeginGetAngle(CKrUserIO* io) override;
    void EndGetAngle(int result, CKrUserIO* io, double value) override;
    void BeginGetDistance(CKrUserIO* io) override;
    void EndGetDistance(int result, CKrUserIO* io, double value) override;
    void BeginGetOrientation(CKrUserIO* io) override;
    void EndGetOrientation(int result, CKrUserIO* io, double value) override;
    void BeginGetInteger(const int* defaultValue, CKrUserIO* io) override;
    void EndGetInteger(int result, CKrUserIO* io, int value) override;
    // Scale factors and reals (5001), keywords (their global form, 5005),
    // colours (5010: the palette index, 256 ByLayer and 0 ByBlock; a true
    // colour as its stored form, the method 0xC2 in its top byte). A colour's text is read through
    // a string prompt: its string events belong to the colour prompt.
    void BeginGetScaleFactor(CKrUserIO* io) override;
    void EndGetScaleFactor(int result, CKrUserIO* io, double value) override;
    void BeginGetKeyword(CKrUserIO* io) override;
    void EndGetKeyword(int result, CKrUserIO* io, const CKrString& keyword) override;
    void BeginGetColor(CKrUserIO* io) override;
    void EndGetColor(int result, CKrUserIO* io, const OdCmEntityColor& color) override;
    void BeginGetReal(CKrUserIO* io) override;
    void EndGetReal(int result, CKrUserIO* io, double value) override;

    // Marks a browsed point (registered with the document's input point
    // manager by the document).
    CKrLastPointTracker* GetLastPointTracker() { return &m_lastPointTracker; }
    // Whether what the document reads now is to be forgotten: the parser
    // processing its current token reports IsHistoryDisabled.
    bool IsHistoryDisabled() const;

    // The document whose records these are (its id goes with each line of
    // the session history); the owning document sets it.
    void SetDocument(const CKrDocument* document) { m_document = document; }

    // Command records. A record begun while another is open becomes its
    // child; a top-level one is kept and written to the session history
    // ("[document id] {time stamp} text"), unless bit 0x2000 of the host
    // variable DEBUGMODE2 is set. Null closes the current record.
    void BeginCommandRecord(const CKrString& localName, const CKrString& globalName, OdInt32 flags);
    void EndCommandRecord();
    // A record for text that named no command: no names, flags -1, the text
    // its first input. An empty text closes the current record.
    void BeginUnknownCommandRecord(const CKrString& text);
    // The innermost open record, or null.
    CKrHistoryCommand* GetCurrentRecord() const { return m_openRecords.empty() ? nullptr : m_openRecords.back(); }
    // Once the top-level records exceed the maximum
    // (CKrHistoryCommand::GetMaxHistorySize) by a fifth, the oldest go
    // until the maximum plus the open records remain.
    void TrimRecords();
    const std::vector<std::unique_ptr<CKrHistoryCommand>>& GetRecords() const { return m_records; }

private:
    void AddRecord(std::unique_ptr<CKrHistoryCommand> record);
    void WriteSessionLine(const CKrHistoryCommand& record) const;

    QStringList m_commands;
    CKrString m_lastCommand;
    bool m_recording = true;
    struct ValueListData
    {
        QList<OdResBufPtr> values;
        int cursor = 0;
    };
    void EndPrompt();
    void EndValuePrompt(ValueList list, int result, CKrUserIO* io, const OdResBufPtr& value);
    ValueListData& BrowsedList() { return m_lists[m_activeList >= 0 ? m_activeList : kCommandNames]; }
    bool CanBrowse() const;
    OdResBufPtr BrowseKeyword(ValueListData& list, bool up);

    ValueListData m_lists[kValueListCount];
    int m_activeList = -1;
    std::vector<std::unique_ptr<CKrHistoryCommand>> m_records;
    std::deque<CKrHistoryCommand*> m_openRecords;
    const CKrDocument* m_document = nullptr;
    CKrLastPointTracker m_lastPointTracker;
    // Open colour prompts: their string prompts are part of them.
    int m_colorPrompts = 0;
    // The service whose keyword prompt waits (its keywords are browsed).
    const CKrUserIO* m_promptIO = nullptr;
};
