/*
 * Runs one entity selection, from given points or by asking the user, and reports how it ended:
 * 5100 for a selection, -5005 for a keyword or Enter, -5002 for a cancel. DoSSGet and
 * SelectSingleEntity put the request's filter and flags on the caller's set and restore them
 * through scope guards. RunSelection then selects directly or enters RunInteractiveSelection,
 * which loops over prompt, option keyword and pick step. AskPoint does the reading, and queued
 * input may answer it with entities. The steps share the set, the point list, the undo snapshots
 * and the flag for a held button.
 */
#include "KrSelectionRequest.h"
#include "KrActiveDocument.h"
#include "KrDynamicInputTracker.h"
#include "KrAPI.h"
#include "KrAPIPickSets.h"
#include "KrBigCrossCursor.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrExpressionParser.h"
#include "KrHitTestInfo.h"
#include "KrHostAppServices.h"
#include "KrInputPointManager.h"
#include "KrPickDragEnablerTracker.h"
#include "KrPickboxCursor.h"
#include "KrSystemServices.h"
#include "KrUnitsFormatter.h"
#include "KrUserIOImpl.h"
#include "KrUnitsFormatter.h"
#include "KrUserIOTracker.h"
#include "KrUnitsFormatter.h"
#include "KrUtils.h"
#include "KrViSelectionSet.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbProxy.h"
#include "OdGsView.h"
#include <QTextDocumentFragment>
#include <QCoreApplication>
#include <gsl/gsl>

namespace {
// Follows the Shift key through the events of the document's view while a
// selection waits; it takes no event.
class CKrShiftTracker : public CKrTracker
{
public:
    const char* GetName() const override { return "CKrShiftTracker"; }
    bool DoAction(CKrHitTestInfo& info) override
    {
        m_shift = info.shift;
        return false;
    }
    bool IsShiftHeld() const { return m_shift; }

private:
    // Shift counts as released until an event of the view reports otherwise.
    bool m_shift = false;
};

QString krSelTr(const char* text) { return QCoreApplication::translate("CKrUserIOImpl", text); }

QString krSelKeywordTr(const char* text)
{
    // Qt looks a translation up by this remark as well as by the text, so rewording it would lose
    // the translated keywords.
    return QCoreApplication::translate("CKrUserIOImpl", text,
                                       "Command Option: Upper- and Lowercase letters are relevant.");
}

// A fixed prompt: a line feed and the bold text ending in the arrow.
CKrString krSelBoldPrompt(const QString& text)
{
    return QStringLiteral("\n<b>") + text + QStringLiteral("</b>&raquo;");
}

CKrHostAppServices* krSelHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// The point requests of a window or a point series after the first point:
// the step's own trackers, and with PICKDRAG 1 the pick-drag enabler, so
// that the release of a press-and-drag answers the point.
CKrTrackerList krSelStepTrackers(std::initializer_list<CKrTracker*> own, CKrPickDragEnablerTracker& enabler)
{
    CKrTrackerList trackers(own);
    CKrHostAppServices* host = krSelHost();
    // The list keeps the address of the enabler, which therefore has to outlive the read; callers
    // declare it beside the call.
    if (host && host->getPICKDRAG() == 1)
        trackers.push_back(&enabler);
    return trackers;
}

struct KrSelectionOption
{
    // Tested against the caller's option flags. Rows may share a bit: 0x20 offers both Fence and
    // CRossline.
    int bit;
    // Source text for the translation, which is looked up when the keywords are listed.
    const char* local;
    // The name DispatchSelectionOption compares with, ignoring case, so it must stay in step with
    // that method. It can differ from the local text, as with EGroup and _Group.
    const char* global;
};

// In the order a prompt lists them (BOX before ALL).
const KrSelectionOption kKrSelectionOptions[] = {
    {0x1, "Window", "_Window"},      {0x2, "Last", "_Last"},          {0x4, "Crossing", "_Crossing"},
    {0x10, "BOX", "_BOX"},           {0x8, "ALL", "_ALL"},            {0x20, "Fence", "_Fence"},
    {0x20, "CRossline", "_CRossline"}, {0x40, "WPolygon", "_WPolygon"}, {0x80, "CPolygon", "_CPolygon"},
    {0x100, "EGroup", "_Group"},     {0x1000, "Add", "_Add"},         {0x2000, "Remove", "_Remove"},
    {0x4000, "Multiple", "_Multiple"}, {0x8000, "Previous", "_Previous"}, {0x10000, "Undo", "_Undo"},
    {0x20000, "AUto", "_AUto"},      {0x40000, "SIngle", "_SIngle"},
};

bool krSelIs(const CKrString& keyword, const char* name)
{
    return QString(keyword).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}
} // namespace

CKrKeywordArray KrSelectionOptionKeywords(int optionFlags)
{
    CKrKeywordArray pairs;
    for (const KrSelectionOption& option : kKrSelectionOptions)
        if (optionFlags & option.bit)
            pairs.push_back(CKrString(QLatin1String(option.global)), CKrString(krSelKeywordTr(option.local)));
    return pairs;
}

// The push here and the pop in the destructor form a pair. The pop names no request, so scopes
// must end in the reverse order of their creation, as block scope ensures.
CKrSelectionRequestScope::CKrSelectionRequestScope(CKrUserIOImpl& io, int kind, CKrSelectionSet* set,
                                                   bool entityPick, bool nested, bool keepPickfirst)
    : m_io(io), m_request(io.PushSelectionRequest(kind, set, entityPick, nested, keepPickfirst))
{
}

CKrSelectionRequestScope::~CKrSelectionRequestScope() { m_io.PopInputRequest(); }

CKrSelectionRequest::CKrSelectionRequest(CKrUserIOImpl& io, CKrDocument* document) : m_io(io), m_document(document)
{
}

void CKrSelectionRequest::Write(const CKrString& text)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandWindow(text, m_document, false);
}

bool CKrSelectionRequest::CommandOutputSuppressed() const
{
    CKrExpressionParser* parser = m_document ? m_document->GetCurrentExpressionParser() : nullptr;
    return parser && parser->IsCommandOutputSuppressed();
}

bool CKrSelectionRequest::SystemOutputSuppressed() const
{
    CKrExpressionParser* parser = m_document ? m_document->GetCurrentExpressionParser() : nullptr;
    return parser && parser->IsSystemOutputSuppressed();
}

void CKrSelectionRequest::PrintResults()
{
    // The print switch is turned on again when a request ends, so a caller that silences the
    // counts does so for one request.
    if (SystemOutputSuppressed() || !m_io.IsPrintSelectionResults() || !m_set)
        return;
    // A line of its own: the next prompt starts below it.
    Write(QStringLiteral("\n") + krSelTr("%1 found, %2 total").arg(m_set->GetFound()).arg(m_set->GetCount()) +
          QStringLiteral("\n"));
}

OdGsView* CKrSelectionRequest::ActiveView() const
{
    return m_document ? m_document->GetActiveView() : nullptr;
}

double CKrSelectionRequest::PickAperture() const
{
    OdGsView* view = ActiveView();
    CKrHostAppServices* host = krSelHost();
    const double pickbox = host ? double(host->getPICKBOX()) : 3.0;
    // Converts the pick box from pixels to drawing units: 3 pixels at 12 pixels per unit give
    // 0.25. Without a view, or with a scale of zero, the aperture is 0.
    return view && view->pixelsPerUnit() > 0.0 ? pickbox / view->pixelsPerUnit() : 0.0;
}

void CKrSelectionRequest::RecordUndo()
{
    // A snapshot holds the whole selection as it stands after a step. Undo therefore drops the
    // newest snapshot and restores the one before it.
    m_undo.push_back(m_set->GetIdArray());
}

bool CKrSelectionRequest::TakeSuppliedInput(const OdResBuf* answer, bool ucs)
{
    // Both flags start afresh, so they describe this answer alone. Callers read them after
    // AskPoint returns -5001 to learn whether entities, a point or both arrived.
    m_entitiesSupplied = m_pointSupplied = false;
    const OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    for (const OdResBuf* item = answer; item; item = item->next().get()) {
        switch (item->restype()) {
        case kRtListBegin:
        // List brackets are skipped, so nested lists are read as one flat sequence.
        case kRtListEnd:
            break;
        case kRt3dPoint:
            // A script's or the C interface's point is in the user
            // coordinate system; the selection keeps world points.
            m_suppliedPoint = ucs ? m_io.GetUnitsFormatter().PointFromUCS(item->getPoint3d()) : item->getPoint3d();
            // With several points in the answer the last one counts.
            m_pointSupplied = true;
            break;
        case kRtEntName: {
            // Set before the name is looked up, so an entity name that leads to no object still
            // counts as supplied input.
            m_entitiesSupplied = true;
            // An entity name as LISP and the C interface hand them out.
            const OdAdsName given = item->getName();
            const hvt_name name = {given.id[0], given.id[1]};
            OdDbObjectId id;
            if (!database.isNull())
                CKrAPI::GetObjectId(id, name, database.get());
            if (!id.isNull())
                m_set->Append(id);
            break;
        }
        case kRtPickSet: {
            // A set the C interface handed out, by its name; a name it does
            // not hold is not an answer here. The client's set is only
            // read: with one entity wanted (remove flag 0x100) its first
            // member alone is taken.
            const CKrSelectionSet* picks = KrFindAPIPickSet(item->getName());
            if (!picks)
                return false;
            m_entitiesSupplied = true;
            Ids ids;
            for (int i = 0; i < picks->GetCount(); ++i) {
                const OdDbObjectId id = picks->GetAt(i);
                // Only members of this drawing.
                if (!id.isNull() && !database.isNull() && id.database() == database.get())
                    ids.push_back(id);
                if (!ids.empty() && (m_set->GetRemoveFlags() & 0x100))
                    break;
            }
            m_set->SetIdArray(ids);
            break;
        }
        default:
            // An item of another type ends the reading; what was taken from the items before it
            // stays in the set.
            return false;
        }
    }
    return true;
}

int CKrSelectionRequest::AskPoint(const CKrString& prompt, std::uint32_t flags, const CKrKeywordArray& keywords,
                                  OdGePoint3d& point, const CKrString& retryText, const CKrTrackerList& stepTrackers,
                                  const OdGePoint3d* basePoint)
{
    // The caller's trackers run beside the step's own.
    CKrTrackerList trackers;
    if (m_callerTrackers)
        trackers = *m_callerTrackers;
    trackers.insert(trackers.end(), stepTrackers.begin(), stepTrackers.end());
    // The flags and keywords are set anew for each read, directly before the GetPoint they belong
    // to.
    m_io.InitGet(flags, keywords);
    // The result is dropped on purpose: it empties out an answer left from an earlier read, so
    // that the default branch below finds only what this read was given.
    m_io.TakeSuppliedAnswer();
    // The point is read under the selection's own request.
    CKrInputContext* const outerRead = m_io.SetSelectionRead(m_request);
    // Puts back the outer read on each way out, since selections can be nested in one another.
    const auto endRead = gsl::finally([&] { m_io.SetSelectionRead(outerRead); });
    const int code =
        m_io.GetPoint(prompt, nullptr, basePoint, &point, nullptr, retryText, false, trackers.empty() ? nullptr : &trackers);
    switch (code) {
    case kRtNorm:
        return 5100;
    case kRtKeyword:
        return -5005;
    case kRtNone:
        // Enter: an empty keyword, which ends the selection.
        m_io.SetLastInput(CKrString());
        // Enter and a keyword share this code. Callers tell them apart by whether the last keyword
        // is empty.
        return -5005;
    case kRtCancel:
        return -5002;
    case 5027:
        return 5027;
    default: {
        // Queued input answered with entities (and a point): the requester
        // reads what was supplied.
        bool ucs = false;
        const OdResBufPtr supplied = m_io.TakeSuppliedAnswer(&ucs);
        if (!supplied.isNull())
            TakeSuppliedInput(supplied.get(), ucs);
        // Supplied entities come back as -5001 too. DoSSGet and SelectSingleEntity look at the
        // supplied flags afterwards and turn the code into 5100.
        return -5001;
    }
    }
}

CKrString CKrSelectionRequest::RetryText() const
{
    // The keywords the pick prompt offers, as the prompt lists them.
    CKrKeywordTable offered;
    // Needs the merged keyword list, so BuildSelectionKeywords has to run before the first retry
    // text is made.
    offered.SetKeywords(m_merged);
    // A message is shown as written (only prompts are rich text): the
    // list goes in as the words the user reads, without its markup.
    const QString list = QTextDocumentFragment::fromHtml(QString(offered.FormatOptionListOr())).toPlainText();
    const QString ask = list.isEmpty() ? krSelTr("Specify a point") : krSelTr("Specify a point or %1").arg(list);
    return QStringLiteral("\n") + QString(CKrUtils::quoteString(krSelTr("Invalid selection"), true))
           + QStringLiteral(" ") + ask;
}

// Takes the set a request fills and the caller's pending keywords (taken
// even without a set, so that they never reach a later request); false
// when the set is none of ours.
bool CKrSelectionRequest::TakeSet(CKrSelectionSet* set)
{
    m_set = dynamic_cast<CKrSelectionSetImplPrivate*>(set);
    std::optional<CKrKeywordSet> caller = m_io.TakePendingKeywords();
    if (!m_set)
        return false;
    if (caller) {
        m_callerKeywords = caller->table;
        m_callerFlags = caller->flags;
    }
    return true;
}

int CKrSelectionRequest::DoSSGet(int modeWord, CKrSelectionSet* set, int optionFlags, const CKrString& prompt,
                                 const CKrString& removePrompt, const CKrSelectionFilter* filter,
                                 std::vector<OdGePoint3d>* points, bool single, int removeFlags)
{
    if (!TakeSet(set))
        return -5001;
    // A vector given by the caller works both ways: its points can start the selection, and points
    // picked on the way are added to it.
    if (points)
        m_points = points;
    // The low byte is the mode and the higher bits are switches: 0x100 single, 0x200 nested, 0x400
    // point only. 0x101 is thus mode 1 ending after one successful pick.
    const int mode = modeWord & 0xFF;
    if ((modeWord & 0x100) && !single)
        single = true;
    const bool nested = (modeWord & 0x200) != 0;
    m_pointOnly = (modeWord & 0x400) != 0;

    // The set's settings for the request, restored on every way out.
    const int savedRemoveFlags = m_set->GetRemoveFlags();
    // Copied before the request's own filter replaces it, so that the guard below has something to
    // restore.
    const CKrSelectionFilter savedFilter = m_set->GetFilter();
    const bool savedNested = m_set->IsNestedEntSelect();
    m_filter = filter ? *filter : CKrSelectionFilter();
    m_set->SetRemoveFlags(removeFlags);
    m_set->SetFilter(m_filter);
    if (nested) {
        m_set->SetNestedEntSelect(true);
        // A nested selection runs without remove flag 0x8, whatever the caller passed.
        m_set->SetRemoveFlags(removeFlags & ~0x8);
    }
    m_prompt = prompt.isEmpty() ? m_io.FormatPrompt(krSelTr("Specify entities")) : prompt;
    m_removePrompt = removePrompt.isEmpty() ? m_io.FormatPrompt(krSelTr("Remove entities")) : removePrompt;

    // Declared before the guard, which reads its final value: on a cancel the remembered previous
    // selection stays, on other results this set replaces it, even when empty.
    int result = -5001;
    const auto cleanUp = gsl::finally([&] {
        if (nested)
            m_set->SetNestedEntSelect(savedNested);
        m_io.SetPrintSelectionResults(true);
        m_set->ClearObjectFilters();
        if (result != -5002)
            m_io.SetPreviousSelection(m_set->GetIdArray());
        m_set->SetFilter(savedFilter);
        m_set->SetRemoveFlags(savedRemoveFlags);
    });

    m_entitiesSupplied = m_pointSupplied = false;
    result = RunSelection(mode, optionFlags, single);
    if (result == -5002)
        return result;
    // Outside mode 1 an empty set means failure, so a window that catches nothing gives -5001
    // rather than 5100.
    if (mode != 1 && m_set->GetCount() == 0)
        result = -5001;
    for (;;) {
        // Entities from queued input override the code: AskPoint reported -5001, but the selection
        // did take place.
        if (m_entitiesSupplied) {
            PrintResults();
            result = 5100;
        }
        if (m_pointSupplied) {
            m_points->push_back(m_suppliedPoint);
            // The supplied point becomes the drawing's last point, as a
            // picked one does.
            const OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
            if (auto* drawing = dynamic_cast<CKrDatabase*>(database.get()))
                drawing->UpdateLastPoint(m_suppliedPoint);
        }
        if (result == -5002 || result == -5001 || result == 5000)
            break;
        // Enter ends the selection with 5000 for an empty set and 5100 otherwise. A real keyword
        // stays -5005, and the caller reads it from the last input.
        if (result == -5005) {
            if (m_io.GetLastKeyword().isEmpty())
                result = m_set->GetCount() == 0 ? 5000 : 5100;
            break;
        }
        // In mode 1, supplied entities are one contribution among several, so the prompt comes
        // back until Enter, a keyword, a failure or a cancel. The SIngle option ends this as well,
        // since RunSelection changes the same variable.
        if (mode == 1 && !single && !m_pointOnly) {
            // Cleared before the next run, or the same supplied entities would be counted again.
            m_entitiesSupplied = m_pointSupplied = false;
            result = RunSelection(mode, optionFlags, single);
            if (result == -5002)
                break;
            continue;
        }
        break;
    }
    return result;
}

int CKrSelectionRequest::RunSelection(int mode, int optionFlags, bool& single)
{
    std::vector<OdGePoint3d>& points = *m_points;
    const bool windowMode = mode == 3 || mode == 9 || mode == 12;
    bool interactive = false;
    if (!m_pointOnly) {
        // Mode 1 asks the user in each case, and other modes ask when their points are missing. A
        // window mode with one point takes it as the first corner: mode 9 with one point asks just
        // for the opposite one.
        interactive = mode == 1
                      || ((mode == 3 || mode == 5 || mode == 6 || mode == 9 || mode == 10 || mode == 12 || mode == 14)
                          && points.empty())
                      || (windowMode && points.size() == 1);
    } else {
        interactive = points.empty() || (windowMode && points.size() == 1);
    }
    // A selection made without the user shows no dynamic-input tooltip.
    CKrDocument* quietDocument = interactive ? nullptr : ACTIVE_DOCUMENT();
    if (CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(quietDocument))
        dynamic->AddSuppression();
    // Uses the document noted at the start, so the suppression is released on the tracker lookup
    // that added it even if another drawing has become active.
    const auto unsuppress = gsl::finally([quietDocument] {
        if (CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(quietDocument))
            dynamic->ReleaseSuppression();
    });
    if (interactive) {
        if (windowMode && points.size() == 1) {
            // Copied out before the list is emptied, because PickOrWindowStep adds the first
            // corner to the list again.
            const OdGePoint3d first = points.front();
            points.clear();
            return RunInteractiveSelection(mode, optionFlags, single, &first);
        }
        return RunInteractiveSelection(mode, optionFlags, single, nullptr);
    }

    OdGsView* view = ActiveView();
    const bool knownMode = (mode >= 1 && mode <= 12) || mode == 14 || mode == 15;
    if (!knownMode && !m_pointOnly)
        return -5002;
    // In a point-only request an unknown mode is treated as a pick at one point, mode 14.
    switch (knownMode ? mode : 14) {
    case 2: {
        // The document's pickfirst set, what passes the filter.
        CKrSelectionSet* pickfirst = m_document ? m_document->GetSelectionSet() : nullptr;
        Ids kept;
        for (int i = 0; pickfirst && i < pickfirst->GetCount(); ++i)
            if (!m_filter || m_filter(pickfirst->GetAt(i)))
                kept.push_back(pickfirst->GetAt(i));
        m_set->SetIdArray(kept);
        return 5100;
    }
    case 3:
        // Both corners are present: with none or one, modes 3 and 9 have taken the interactive way
        // above.
        m_set->SelectByCrossingWindow(points[0], points[1], view, m_filter);
        return 5100;
    case 4:
        // Mode 4 leaves the set as the caller filled it.
        return 5100;
    case 5:
        m_set->SelectByCrossingPolygon(points, view, m_filter);
        return 5100;
    case 6:
        m_set->SelectByFence(points, view, m_filter);
        return 5100;
    case 7:
        m_set->SelectLast();
        return 5100;
    case 8:
        // The remembered selection is filtered again, as this request may want other entities than
        // the one that stored it.
        m_set->SelectIds(m_io.GetPreviousSelection(), m_filter);
        return 5100;
    case 9:
        m_set->SelectByWindow(points[0], points[1], view, m_filter);
        return 5100;
    case 10:
        m_set->SelectByPolygon(points, view, m_filter);
        return 5100;
    case 11:
        m_set->SelectAll(m_filter);
        return 5100;
    case 12:
        // Exactly two corners are needed; three points are refused, not cut down to two.
        if (points.size() != 2)
            return -5001;
        m_set->SelectByBox(points[0], points[1], view, m_filter);
        return 5100;
    case 15:
        // A lasso needs the moving cursor, so with points already given it ends with the cancel
        // code.
        return -5002;
    case 14:
    default:
        if (points.size() != 1)
            return -5001;
        // The last argument asks for one entity at the point, which a point-only request turns
        // off.
        m_set->SelectByPoint(points[0], PickAperture(), view, m_filter, !m_pointOnly);
        return 5100;
    }
}

void CKrSelectionRequest::BuildSelectionKeywords(int optionFlags)
{
    const CKrKeywordArray options = KrSelectionOptionKeywords(optionFlags);
    // Two lists are kept apart. This table holds the selection's own options, by which
    // DispatchSelectionOption recognises them; the merged list is what the prompt offers and adds
    // the caller's keywords.
    m_selectionTable.SetKeywords(options);
    m_merged.clear();
    for (int i = 0; i < options.size(); ++i) {
        bool present = false;
        for (int j = 0; j < m_merged.size() && !present; ++j)
            present = m_merged.global(j) == options.global(i) && m_merged.local(j) == options.local(i);
        // An option counts as a repeat only when both names agree, so Fence and CRossline both
        // stay.
        if (!present)
            m_merged.push_back(options.global(i), options.local(i));
    }
    const CKrKeywordTable::Strings& globals = m_callerKeywords.GlobalKeywords();
    const CKrKeywordTable::Strings& locals = m_callerKeywords.LocalKeywords();
    for (int i = 0; i < globals.size(); ++i) {
        bool present = false;
        for (int j = 0; j < m_merged.size() && !present; ++j)
            present = QString(KrParseKeywordSpec(m_merged.global(j)).keyword)
                          .compare(globals[i], Qt::CaseInsensitive) == 0;
        // A caller's keyword that has the global name of an option is left out, so the option
        // wins. A caller's keyword without a local name shows its global one.
        if (!present)
            m_merged.push_back(globals[i], i < locals.size() ? locals[i] : globals[i]);
    }
}

int CKrSelectionRequest::RunInteractiveSelection(int startMode, int optionFlags, bool& single,
                                                 const OdGePoint3d* firstPoint)
{
    // Emptied at the start because the pickfirst exit below returns -5005 without a read. DoSSGet
    // then finds no keyword and answers 5100 for the filled set.
    m_io.SetLastInput(CKrString());
    CKrHostAppServices* host = krSelHost();
    // A selection made before the command (the pickfirst set) answers it.
    CKrSelectionSet* pickfirst = m_document ? m_document->GetSelectionSet() : nullptr;
    // Skipped when the caller wants to keep the pickfirst set, or when that set is the one being
    // filled, since clearing it would lose the result.
    if (!m_keepPickfirst && pickfirst && pickfirst != m_set) {
        const bool usePickfirst = host && host->getPICKFIRST();
        if (usePickfirst && pickfirst->GetCount() > 0) {
            Ids ids;
            for (int i = 0; i < pickfirst->GetCount(); ++i)
                ids.push_back(pickfirst->GetAt(i));
            // The ids are copied over, and Save runs, before Clear empties the pickfirst set.
            m_set->SetIdArray(ids);
            if (auto* main = dynamic_cast<CKrSelectionSetImplPrivate*>(pickfirst))
                main->Save();
            pickfirst->Clear();
            PrintResults();
            return -5005;
        }
        // With PICKFIRST off, an earlier selection is dropped without being used.
        if (!usePickfirst)
            pickfirst->Clear();
    }
    // What is picked shows highlighted while the prompt asks for more.
    const bool highlighted = m_set->IsHighlightEnabled();
    // The guard after this line puts the caller's setting back, so the highlighting lasts as long
    // as the prompting.
    m_set->SetHighlightEnabled(true);
    const auto restoreHighlight = gsl::finally([this, highlighted] { m_set->SetHighlightEnabled(highlighted); });
    // The Shift key of the view's events, for the pick steps of the loop.
    CKrShiftTracker shiftTracker;
    CKrInputPointManager* points = m_document ? m_document->GetInputPointManager() : nullptr;
    if (points)
        points->AddTracker(&shiftTracker, false);
    // Declared after the tracker, so it runs first on the way out: the manager lets go of the
    // address before the tracker is destroyed.
    const auto removeShiftTracker = gsl::finally([&] {
        if (points)
            points->RemoveTracker(&shiftTracker);
    });
    BuildSelectionKeywords(optionFlags);
    // Snapshots belong to one run of the prompt, so Undo cannot reach back into an earlier one.
    m_undo.clear();
    const auto releaseUndo = gsl::finally([this] { m_undo.clear(); });

    int mode = startMode;
    bool givenFirst = firstPoint != nullptr;
    for (;;) {
        const CKrString general = m_set->IsRemoveMode() ? m_removePrompt : m_prompt;
        // Bit 0x8 is set on each pass, while 0x80 is passed on only if the caller's own keyword
        // flags held it.
        const std::uint32_t flags = 0x8 | (m_callerFlags & 0x80);
        const int pickauto = host ? host->getPICKAUTO() : 0;
        // Tests bit 0x4 of PICKAUTO: 5 allows a lasso and 3 does not. Negative values are ruled
        // out first, because their bits would pass the test too.
        const bool lasso = pickauto > 0 && (pickauto & 0x4);
        CKrString prompt;
        switch (mode) {
        case 1:
        case 14: prompt = general; break;
        case 3:
        case 9:
            prompt = krSelBoldPrompt(lasso ? krSelTr("Specify first corner or pick/drag cursor")
                                           : krSelTr("Specify first corner"));
            break;
        case 12: prompt = krSelBoldPrompt(krSelTr("Specify first corner")); break;
        case 5:
        case 10:
            prompt = krSelBoldPrompt(lasso ? krSelTr("First polygon point or pick/drag cursor")
                                           : krSelTr("First polygon point"));
            break;
        case 6:
            prompt = krSelBoldPrompt(lasso ? krSelTr("Specify crossline start point or pick/drag cursor")
                                           : krSelTr("Specify crossline start point"));
            break;
        case 15: prompt = krSelBoldPrompt(krSelTr("Lasso selection")); break;
        default: prompt = general; break;
        }

        // The pass reads its points as a selection, a polygon's as points.
        if (m_request)
            CKrUserIOImpl::ApplyRequestKind(*m_request, mode == 5 || mode == 10 ? 4 : 1);
        OdGePoint3d point;
        bool impliedWindow = false;
        // Cleared on each pass, so that a press from an earlier step is not taken for one still
        // held.
        m_dragHeld = false;
        if (givenFirst) {
            point = *firstPoint;
            // The caller's first corner serves a single pass; later passes ask the user.
            givenFirst = false;
        } else {
            // A pick prompt says what it takes after an answer it cannot use.
            const CKrString retry = mode == 1 || mode == 14 ? RetryText() : CKrString();
            if (m_request)
                m_request->selectionPrompted = true;
            CKrClickTracker click;
            // The pick prompts show the pick box at the cursor; the window,
            // polygon, fence and lasso prompts the big cross. Each goes with
            // the wait.
            CKrPickboxCursor pickbox;
            CKrBigCrossCursor cross;
            // The trackers are locals listed by address. They live for this one read and are gone
            // before the pick step starts its own.
            CKrTrackerList waitTrackers{&click};
            if (mode == 1 || mode == 14)
                waitTrackers.push_back(&pickbox);
            else if (mode == 3 || mode == 9 || mode == 12 || mode == 5 || mode == 10 || mode == 6 || mode == 15)
                waitTrackers.push_back(&cross);
            const int asked = AskPoint(prompt, flags, m_merged, point, retry, waitTrackers);
            if (asked == 5100) {
                // A press that answered is a click or a press-and-drag once
                // the button is let go or the cursor has moved with it.
                click.Settle(points);
                // A press-and-drag starts no implied window: with PICKAUTO's
                // bit 0x2 it opens a window without picking.
                impliedWindow = pickauto > 0 && (pickauto & 0x2) && !click.IsPressAndDrag();
                // Tells the step that the button is still down, so FollowDrag waits for the
                // release before another point is asked for.
                m_dragHeld = click.IsPressAndDrag() && !click.IsReleased();
            } else if (asked == -5002) {
                // A cancel empties the set before it returns, so nothing picked so far reaches the
                // caller.
                m_set->Clear();
                return -5002;
            } else if (asked == -5005) {
                // Starts as the keyword code, so Enter or a caller's keyword ends the request
                // without the dispatcher having to set it.
                int result = -5005;
                if (DispatchSelectionOption(mode, single, result))
                    continue;
                return result;
            } else if (asked == -5001) {
                // Leaves with the set as it stands; DoSSGet then checks whether queued input had
                // supplied entities.
                return -5001;
            } else {
                // Other codes, such as 5027, put the same prompt up again.
                continue;
            }
        }

        // One pick step. Shift removes (PICKADD not 0) or toggles (PICKADD
        // 0) for this step only, while the Remove option lasts until Add.
        int stepResult = 5100;
        {
            bool resetRemove = false;
            // While the Remove option is on, and for entity or nested picks, Shift has no say, so
            // the step leaves the remove mode alone.
            if (m_set->IsRemoveMode() || m_entitySelect || m_set->IsNestedEntSelect()) {
                m_set->SetToggleMode(false);
            } else {
                resetRemove = true;
                if (host && host->getPICKADD() != 0)
                    m_set->SetRemoveMode(shiftTracker.IsShiftHeld());
                else
                    m_set->SetToggleMode(shiftTracker.IsShiftHeld());
            }
            // Ends a remove mode that came from Shift. One chosen by the Remove option never sets
            // the flag and so lasts.
            const auto endRemove = gsl::finally([&] {
                if (resetRemove)
                    m_set->SetRemoveMode(false);
            });
            CKrHostAppServices* h = host;
            const OdInt32 savedPickauto = h ? h->getPICKAUTO() : 0;
            // PickOrWindowStep picks at the point in mode 1 only with bit 0x2 clear, so a plain
            // click runs with that bit off: 6 becomes 5. Bit 0x1 keeps the value above 0, so a
            // click that hits nothing can still open a window.
            if (impliedWindow && h)
                h->setPICKAUTO((savedPickauto & ~0x2) | 0x1);
            const auto restore = gsl::finally([&] {
                if (impliedWindow && h)
                    h->setPICKAUTO(savedPickauto);
            });
            // The step's code matters for mode 14 and for single entities. Otherwise the loop asks
            // again, so a cancel at the opposite corner drops that window but keeps the selection.
            stepResult = PickOrWindowStep(point, mode);
        }
        // A step that found nothing leaves no snapshot, so Undo does not spend a turn on it.
        if (m_set->GetFound() != 0)
            RecordUndo();
        if (!single || m_entitySelect)
            PrintResults();
        // These requests take one step and end, even when the pick hit nothing.
        if (mode == 14 || m_entitySelect)
            return stepResult;
        // An option such as Window holds for one step; the next pass is back in the mode the
        // request started with.
        mode = startMode;
        if (single) {
            const int found = m_set->GetFound();
            // With the last input empty, DoSSGet reads the -5005 as Enter and turns it into 5100
            // or 5000 by the size of the set.
            m_io.SetLastInput(CKrString());
            return found != 0 ? -5005 : 5000;
        }
    }
}

bool CKrSelectionRequest::DispatchSelectionOption(int& mode, bool& single, int& result)
{
    // Answers true to ask again and false to end the request with the given result. Mode and
    // single are references, so an option takes effect through the caller's next pass.
    const CKrString typed = m_io.GetLastKeyword();
    if (typed.isEmpty())
        return false;
    CKrString global;
    OdArray<int> candidates;
    m_selectionTable.Match(typed, global, candidates);
    // Exactly one match settles the option. No match leaves the keyword to the caller, and several
    // lead to a question.
    bool chosen = candidates.size() == 1;
    if (candidates.size() > 1) {
        // Several options fit: the user says which one was meant.
        CKrString clarified;
        result = m_io.ResolveAmbiguousKeyword(m_selectionTable, candidates, clarified);
        if (result == -5002) {
            // A cancel while clarifying counts as a cancel of the whole selection, so the set is
            // emptied as well.
            m_set->Clear();
            return false;
        }
        if (result == -5001) {
            if ((mode == 1 || mode == 14) && !CommandOutputSuppressed())
                Write(RetryText());
            return true;
        }
        if (result == 5100) {
            global = clarified;
            chosen = true;
        }
    }
    if (!chosen)
        return false; // the caller's keyword (or none): the request ends with it

    const auto report = [&] {
        // Shared ending of the options that select at once: they print the counts, then end a
        // single selection with 5100 or let the prompt return.
        PrintResults();
        if (single) {
            result = 5100;
            return false;
        }
        return true;
    };
    if (krSelIs(global, "_WINDOW"))
        mode = 9;
    else if (krSelIs(global, "_LASSO"))
        mode = 15;
    else if (krSelIs(global, "_CROSSING"))
        mode = 3;
    else if (krSelIs(global, "_WPOLYGON"))
        mode = 10;
    else if (krSelIs(global, "_CPOLYGON"))
        mode = 5;
    else if (krSelIs(global, "_ADD"))
        m_set->SetRemoveMode(false);
    else if (krSelIs(global, "_REMOVE"))
        m_set->SetRemoveMode(true);
    else if (krSelIs(global, "_LAST")) {
        // Recorded as it stands after the step, so that Undo of a later
        // step keeps what Last added.
        m_set->SelectLast();
        RecordUndo();
        return report();
    } else if (krSelIs(global, "_BOX"))
        mode = 12;
    else if (krSelIs(global, "_ALL")) {
        const int flags = m_set->GetRemoveFlags();
        // Flag 0x4 is raised for SelectAll alone and the former flags come back directly after, so
        // later picks do not see it.
        m_set->SetRemoveFlags(flags | 0x4);
        m_set->SelectAll(m_filter);
        m_set->SetRemoveFlags(flags);
        RecordUndo();
        return report();
    } else if (krSelIs(global, "_GROUP"))
        SelectGroupByName();
    else if (krSelIs(global, "_MULTIPLE")) {
    } else if (krSelIs(global, "_PREVIOUS")) {
        const Ids& previous = m_io.GetPreviousSelection();
        if (previous.empty()) {
            // A missing previous selection is reported and the prompt goes on, except in a single
            // selection, which ends with 5100 and nothing added.
            Write(QStringLiteral("\n") + krSelTr("No previous selection set.") + QStringLiteral("\n"));
            if (single) {
                result = 5100;
                return false;
            }
            return true;
        }
        m_set->SelectIds(previous, m_filter);
        RecordUndo();
        return report();
    } else if (krSelIs(global, "_FENCE") || krSelIs(global, "_CROSSLINE"))
        mode = 6;
    else if (krSelIs(global, "_UNDO")) {
        if (m_undo.empty()) {
            Write(QStringLiteral("\n") + krSelTr("All selections have been undone.") + QStringLiteral("\n"));
        } else {
            // After steps A and B the stack holds [A] and [A, B]. One Undo drops the second and
            // restores [A]; the next leaves no snapshot, so the set is cleared.
            m_undo.pop_back();
            if (m_undo.empty())
                m_set->Clear();
            else
                m_set->SetIdArray(m_undo.back());
        }
    } else if (krSelIs(global, "_AUTO"))
        mode = 1;
    else if (krSelIs(global, "_SINGLE"))
        single = true;
    else {
        // A keyword of the caller's (":K" of the C interface): the selection
        // ends with it, its global name the last keyword.
        m_io.SetLastInput(global);
        result = -5005;
        return false;
    }
    return true;
}

void CKrSelectionRequest::SelectGroupByName()
{
    const OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    const CKrString prompt = krSelBoldPrompt(krSelTr("Specify EGroup name"));
    // Asks until a name fits, the answer is empty or the user cancels. The selection prompt then
    // goes on, since the dispatcher answers true after this method.
    for (;;) {
        m_io.InitGet(0x8);
        CKrString name;
        const int code = m_io.GetString(true, prompt, CKrString(), &name);
        if (code == -5002) {
            PrintResults();
            return;
        }
        if (code != 5100 || name.isEmpty())
            return;
        OdDbObjectPtr object;
        OdDbDictionary* groups = nullptr;
        // If the dictionary cannot be opened, the pointer stays null and an ordinary name is
        // reported as invalid.
        if (!database.isNull() && database->getGroupDictionaryId().openObject(object, OdDb::kForRead) == eOk)
            groups = OdDbDictionary::cast(object.get());
        // The members of a group: the entities its 340 groups name.
        const auto members = [&](const OdDbObjectId& groupId) {
            Ids ids;
            OdDbObjectPtr group;
            if (groupId.openObject(group, OdDb::kForRead) != eOk)
                return ids;
            // Members are read from the raw group codes of the object; one that does not offer
            // them yields an empty list.
            if (auto* raw = dynamic_cast<OdDbDxfRawGroups*>(group.get())) {
                const OdDxfGroupList& list = raw->dxfGroups();
                for (int i = 0; i < list.size(); ++i)
                    if (list.code(i) == 340) {
                        bool ok = false;
                        // The text is a hexadecimal handle: "1F" is handle 31. Text that does not
                        // parse is skipped.
                        const OdDbHandle handle = OdDbHandle::fromHex(list.string(i), &ok);
                        if (ok)
                            ids.push_back(database->getOdDbObjectId(handle));
                    }
            }
            return ids;
        };
        // A question mark lists the group names and asks again without selecting.
        if (name == QLatin1String("?")) {
            if (groups)
                if (CKrSystemServices* services = GetKrSystemServices())
                    for (const OdDbDictionary::Entry& entry : groups->entries())
                        services->WriteMessage(CKrString(entry.name), nullptr);
            continue;
        }
        // An asterisk gathers the members of each group in the dictionary. An entity that belongs
        // to two groups is in the gathered list twice.
        if (name == QLatin1String("*")) {
            Ids all;
            if (groups)
                for (const OdDbDictionary::Entry& entry : groups->entries())
                    for (const OdDbObjectId& id : members(entry.id))
                        all.push_back(id);
            m_set->SelectIds(all, m_filter);
            PrintResults();
            return;
        }
        const OdDbObjectId found = groups ? groups->getAt(OdString(name)) : OdDbObjectId();
        if (!found.isNull()) {
            m_set->SelectIds(members(found), m_filter);
            PrintResults();
            return;
        }
        Write(QStringLiteral("\n") + krSelTr("Invalid EGroup name.") + QStringLiteral("\n"));
    }
}

int CKrSelectionRequest::PickOrWindowStep(const OdGePoint3d& point, int mode)
{
    // The point is recorded before it is known what the click becomes. A lasso that starts from it
    // takes it off again and puts its outline there.
    m_points->push_back(point);
    CKrHostAppServices* host = krSelHost();
    if (mode == 3 || mode == 9) {
        const OdGePoint3d first = point;
        OdGePoint3d opposite;
        // The rubber window from the first corner, in the colours of a
        // window (9) or a crossing (3).
        CKrFrameTracker frame(m_set, m_filter, 0, mode == 9 ? 1 : 2, {first}, false);
        const int pickauto = host ? host->getPICKAUTO() : 0;
        frame.AllowLasso(pickauto > 0 && (pickauto & 0x4));
        if (CKrInputPointManager* manager = m_document ? m_document->GetInputPointManager() : nullptr)
            manager->EnableOsnapCalculation(false);
        // A first corner given by a press-and-drag ends at the release (or
        // is the start of a lasso).
        const int dragged = FollowDrag(frame, opposite);
        if (dragged == 1)
            return 5100;
        CKrPickDragEnablerTracker dragEnabler;
        const int asked = dragged == 2 ? 5100
                                       : AskPoint(krSelBoldPrompt(krSelTr("Specify opposite corner")), 0x8,
                                                  CKrKeywordArray(), opposite,
                                                  QStringLiteral("\n") + krSelTr("Invalid response."),
                                                  krSelStepTrackers({&frame}, dragEnabler));
        if (asked == 5100) {
            // The corners are recorded and the set changed only after a valid second corner; a
            // cancel or Enter leaves the set untouched.
            m_points->push_back(opposite);
            if (mode == 3)
                m_set->SelectByCrossingWindow(first, opposite, ActiveView(), m_filter);
            else
                m_set->SelectByWindow(first, opposite, ActiveView(), m_filter);
        }
        return asked;
    }
    if (mode == 5 || mode == 6 || mode == 10) {
        // The click is the first point of the polygon or fence, so GatherPointSeries starts by
        // asking for the next one.
        std::vector<OdGePoint3d> series{point};
        if (GatherPointSeries(series, mode) == 5100)
            for (const OdGePoint3d& p : series)
                m_points->push_back(p);
        return 5100;
    }
    if (mode != 1 && mode != 12 && mode != 14 && mode != 15)
        return 5100;

    // Without a host, PICKADD counts as 2, so a pick adds to the selection instead of replacing
    // it.
    const int pickadd = host ? host->getPICKADD() : 2;
    const int pickauto = host ? host->getPICKAUTO() : 0;
    // With PICKADD 0 a pick replaces the selection, unless Shift toggles.
    if (pickadd == 0 && !m_set->IsRemoveMode() && !m_set->IsToggleMode() && mode != 14)
        m_set->Clear();
    bool hit = false;
    // Mode 14 always tries an entity at the point. Mode 1 does so only with bit 0x2 of PICKAUTO
    // clear, which the caller arranges for a plain click.
    if (mode == 14 || (mode == 1 && !(pickauto >= 0 && (pickauto & 0x2)))) {
        // One entity is the rule. A point-only request lifts it, and so does a nonzero FCMULTISEL
        // in mode 1, except when a single entity is wanted.
        bool oneEntity = true;
        if (m_pointOnly)
            oneEntity = false;
        else if (mode == 1 && !m_entitySelect && host && host->getFCMULTISEL() != 0)
            oneEntity = false;
        hit = m_set->SelectByPoint(point, PickAperture(), ActiveView(), m_filter, oneEntity);
    }
    // A hit ends the step, and mode 14 ends on a miss too. In mode 1 a miss opens a window from
    // the same point if PICKAUTO is above 0; modes 12 and 15 go straight on to it.
    if ((pickauto <= 0 && mode == 1) || hit || mode == 14)
        return 5100;
    return WindowFromPoint(point, mode);
}

int CKrSelectionRequest::WindowFromPoint(const OdGePoint3d& point, int mode)
{
    // The frame follows the cursor from the point: a rectangle, or a lasso
    // when the mode forces one or PICKAUTO allows a drag to trace one.
    CKrHostAppServices* host = krSelHost();
    const int pickauto = host ? host->getPICKAUTO() : 0;
    CKrFrameTracker frame(m_set, m_filter, point, mode == 1);
    if (mode == 15)
        frame.ForceLassoSelection();
    else if (pickauto > 0 && (pickauto & 0x4))
        frame.AllowLasso(true);
    if (CKrInputPointManager* manager = m_document ? m_document->GetInputPointManager() : nullptr)
        manager->EnableOsnapCalculation(false);
    OdGePoint3d opposite;
    int asked = 5100;
    // A drag that is still held is followed first, because its release can supply the opposite
    // corner and make the question needless.
    switch (FollowDrag(frame, opposite)) {
    case 1:
        return 5100;
    case 2:
        break;
    default: {
        // Only the box mode words the request for the second corner; the others pass an empty
        // prompt.
        const CKrString prompt =
            mode == 12 ? krSelBoldPrompt(krSelTr("Specify opposite corner")) : CKrString();
        CKrPickDragEnablerTracker dragEnabler;
        // A lasso's end shows the big cross.
        CKrBigCrossCursor cross;
        CKrTrackerList trackers = krSelStepTrackers({&frame}, dragEnabler);
        if (mode == 15)
            trackers.push_back(&cross);
        asked = AskPoint(prompt, 0x8, CKrKeywordArray(), opposite, CKrString(), trackers);
        break;
    }
    }
    if (asked == 5100) {
        std::vector<OdGePoint3d> outline;
        // True when a lasso was traced and has made the selection itself. Otherwise the two points
        // span a box.
        if (frame.DoCustomSelection(ActiveView(), outline)) {
            // The lasso's outline takes the place of the click point.
            if (!m_points->empty())
                m_points->pop_back();
            m_points->insert(m_points->end(), outline.begin(), outline.end());
        } else {
            m_points->push_back(opposite);
            m_set->SelectByBox(point, opposite, ActiveView(), m_filter);
        }
    }
    return asked;
}

int CKrSelectionRequest::FollowDrag(CKrFrameTracker& frame, OdGePoint3d& opposite)
{
    if (!m_dragHeld)
        return 0;
    // Used up at once, so the same press cannot be followed a second time.
    m_dragHeld = false;
    CKrInputPointManager* manager = m_document ? m_document->GetInputPointManager() : nullptr;
    // Blocks until the button is released. The frame takes part as a tracker, so it sees the
    // movement and notes where the release happened.
    KrWaitWhileLeftHeld(manager, {&frame}, [&frame] { return frame.IsReleased(); });
    std::vector<OdGePoint3d> outline;
    // The lasso is tested before the release point, since a traced lasso ends with a release as
    // well and must not be read as a corner.
    if (frame.DoCustomSelection(ActiveView(), outline)) {
        if (!m_points->empty())
            m_points->pop_back();
        m_points->insert(m_points->end(), outline.begin(), outline.end());
        return 1;
    }
    if (frame.IsReleased()) {
        opposite = frame.GetReleasePoint();
        return 2;
    }
    // The wait ended with neither a lasso nor a release seen by the frame, so the caller asks for
    // the point.
    return 0;
}

int CKrSelectionRequest::GatherPointSeries(std::vector<OdGePoint3d>& series, int mode)
{
    CKrKeywordArray undo;
    undo.push_back(QStringLiteral("_Undo"),
                   QCoreApplication::translate("CKrUserIOImpl", "Undo",
                                               "[CROSSING] Command Option: Upper- and Lowercase letters are relevant."));
    const bool fence = mode == 6;
    CKrHostAppServices* host = krSelHost();
    const int pickauto = host ? host->getPICKAUTO() : 0;
    const bool lassoAllowed = pickauto > 0 && (pickauto & 0x4);
    for (;;) {
        OdGePoint3d point;
        // Each pass shows the pick box and the big cross at the cursor.
        CKrPickboxCursor pickbox;
        CKrBigCrossCursor cross;
        CKrPickDragEnablerTracker dragEnabler;
        if (!series.empty()) {
            // The rubber polygon or fence line through the series and the
            // cursor; from the first point alone a drag may trace a lasso.
            CKrFrameTracker frame(m_set, m_filter, fence ? 2 : 1, fence ? -1 : (mode == 10 ? 1 : 2), series,
                                  series.size() == 1);
            // A lasso can start from the first point only; with two or more points the shape is
            // already a polygon or fence.
            frame.AllowLasso(lassoAllowed && series.size() == 1);
            // Here a lasso takes the place of the series instead of the recorded points, so
            // FollowDrag is not used. A release without a lasso falls through to the question for
            // the next point.
            if (m_dragHeld && series.size() == 1) {
                m_dragHeld = false;
                CKrInputPointManager* manager = m_document ? m_document->GetInputPointManager() : nullptr;
                KrWaitWhileLeftHeld(manager, {&frame}, [&frame] { return frame.IsReleased(); });
                std::vector<OdGePoint3d> outline;
                if (frame.DoCustomSelection(ActiveView(), outline)) {
                    series = outline;
                    return 5100;
                }
            }
            // The keywords are in place before FormatPrompt builds the text; AskPoint sets them
            // again for the read itself.
            m_io.InitGet(0x8, undo);
            const CKrString note = m_io.SetKeywordListNote(krSelTr("Enter to exit"));
            const CKrString prompt =
                m_io.FormatPrompt(fence ? krSelTr("Specify next crossline point") : krSelTr("Specify next point"));
            // The note belongs to this one prompt text, so the former note returns as soon as the
            // text is built.
            m_io.SetKeywordListNote(note);
            // The newest point is the base point from which the next one is read.
            const OdGePoint3d last = series.back();
            const int asked = AskPoint(prompt, 0x8, undo, point, QStringLiteral("\n") + krSelTr("Invalid response."),
                                       krSelStepTrackers({&frame, &pickbox, &cross}, dragEnabler), &last);
            // Tested before the ordinary point answer, because a finished lasso also comes back as
            // 5100 and its last point must not join the series.
            if (asked == 5100 && frame.NeedCustomSelection()) {
                // The lasso selected by itself: its outline is the series.
                series.clear();
                frame.DoCustomSelection(ActiveView(), series);
                return 5100;
            }
            if (asked == -5005 && krSelIs(m_io.GetLastKeyword(), "_UNDO")) {
                // Undoing the only point empties the series, and the next pass asks for a start
                // point again.
                series.pop_back();
            } else if (asked == -5005) {
                // Enter closes the series and selects with the points so far: mode 5 by crossing
                // polygon, mode 10 by polygon, otherwise by fence.
                OdGsView* view = ActiveView();
                if (mode == 5)
                    m_set->SelectByCrossingPolygon(series, view, m_filter);
                else if (mode == 10)
                    m_set->SelectByPolygon(series, view, m_filter);
                else
                    m_set->SelectByFence(series, view, m_filter);
                return 5100;
            } else if (asked == -5002) {
                return -5002;
            } else if (asked == 5100) {
                series.push_back(point);
            }
            // Codes not handled above, such as -5001, put the same question again with the series
            // unchanged.
            continue;
        }
        // Reached once Undo has taken away the first point. Enter or a cancel then leaves without
        // selecting.
        m_io.InitGet(0x8);
        const CKrString prompt = m_io.FormatPrompt(fence ? krSelTr("Specify crossline start point")
                                                         : krSelTr("Specify polygon start point"));
        const int asked = AskPoint(prompt, 0x8, CKrKeywordArray(), point, CKrString(),
                                   krSelStepTrackers({&pickbox, &cross}, dragEnabler));
        if (asked == 5100)
            series.push_back(point);
        else if (asked == -5005 || asked == -5002)
            return asked;
    }
}

int CKrSelectionRequest::SelectSingleEntity(const CKrString& prompt, CKrSelectionSet* set,
                                            const CKrSelectionFilter* filter, OdGePoint3d& point,
                                            bool& pointReturned, int optionFlags, int removeFlags,
                                            bool keepPickfirst)
{
    if (!TakeSet(set))
        return -5001;
    // Makes the prompt loop stop after one pick step and keeps Shift out of it.
    m_entitySelect = true;
    m_keepPickfirst = keepPickfirst;
    // The set may hold members already, so later growth is judged against this count, not against
    // zero.
    const int lengthBefore = m_set->GetCount();
    CKrHostAppServices* host = krSelHost();
    const OdInt32 savedPickdrag = host ? host->getPICKDRAG() : 0;
    if (host)
        host->setPICKDRAG(0);
    const int savedRemoveFlags = m_set->GetRemoveFlags();
    const CKrSelectionFilter savedFilter = m_set->GetFilter();
    m_filter = filter ? *filter : CKrSelectionFilter();
    m_set->SetRemoveFlags(removeFlags);
    m_set->SetFilter(m_filter);
    const auto cleanUp = gsl::finally([&] {
        m_io.SetPrintSelectionResults(true);
        m_set->ClearObjectFilters();
        m_set->SetFilter(savedFilter);
        m_set->SetRemoveFlags(savedRemoveFlags);
        if (host)
            host->setPICKDRAG(savedPickdrag);
    });
    m_prompt = m_removePrompt = prompt;
    m_entitiesSupplied = m_pointSupplied = false;
    pointReturned = false;
    bool single = true;
    // Mode 14 asks for one point and tries the entity under it; without points in the list it goes
    // through the prompt.
    int result = RunSelection(14, optionFlags, single);
    if (result != 5000 && result != -5002) {
        if (m_entitiesSupplied) {
            PrintResults();
            result = 5100;
        }
        if (m_pointSupplied) {
            point = m_suppliedPoint;
            pointReturned = true;
        }
        // An empty keyword comes from Enter, or from a pickfirst set that answered in place of a
        // pick. With caller flag 0x1 it is a failure with ERRNO 52. Without that flag a changed
        // count makes it 5100, and an unchanged one leaves -5005.
        if (result == -5005 && m_io.GetLastKeyword().isEmpty()) {
            if (m_callerFlags & 0x1) {
                const OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
                if (auto* drawing = dynamic_cast<CKrDatabase*>(database.get()))
                    drawing->setERRNO(52);
                result = -5001;
            } else if (m_set->GetCount() != lengthBefore) {
                result = 5100;
            }
        } else if (result != -5005 && m_set->GetCount() == 0) {
            result = -5001;
        }
        if (result != -5001 && !m_points->empty())
            pointReturned = true;
        // A picked point takes precedence over a supplied one. It is handed back even after a
        // miss, although pointReturned is not set on that account.
        if (!m_points->empty())
            point = m_points->front();
    }
    return result;
}

int CKrUserIOImpl::DoSSGet(int mode, CKrSelectionSet* set, int optionFlags, const CKrString& prompt,
                           const CKrString& removePrompt, const CKrSelectionFilter* filter,
                           std::vector<OdGePoint3d>* points, bool single, int removeFlags,
                           const CKrTrackerList* trackers)
{
    // The input-context reactors hear a selection into a set of the render
    // base's (other sets are refused at once).
    // The selection's own request, open while the reactors hear it too.
    const CKrSelectionRequestScope own(*this, 1, set, false, false, false);
    auto* target = dynamic_cast<CKrSelectionSetImplPrivate*>(set);
    if (target)
        NotifyReactors([this](CKrInputContextReactor* r) { r->BeginSSGet(this); });
    // The guard reads this variable as it runs, so the reactors hear the final code, or -5001 if
    // the selection is left by an exception.
    int result = -5001;
    const auto ended = gsl::finally([&] {
        if (target) {
            // The reactors get a copy of the ids, so what they do to the set does not change the
            // list while it is passed round.
            const std::vector<OdDbObjectId> ids = target->GetIdArray();
            NotifyReactors([&](CKrInputContextReactor* r) { r->EndSSGet(result, this, ids); });
        }
    });
    CKrSelectionRequest request(*this, m_document);
    // The caller's trackers run beside the selection's own.
    request.SetCallerTrackers(trackers);
    // The steps mark this request while they read, so it must stay open as long as the selection
    // object is in use.
    request.SetInputRequest(&own.Request());
    result = request.DoSSGet(mode, set, optionFlags, prompt, removePrompt, filter, points, single, removeFlags);
    return result;
}

int CKrUserIOImpl::DoEntsel(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter,
                            OdGePoint3d& point, bool& pointReturned, int optionFlags, int removeFlags,
                            const CKrTrackerList* trackers)
{
    // Opened as an entity pick of kind 2. Unlike DoSSGet this way notifies no reactors of its own.
    const CKrSelectionRequestScope own(*this, 2, set, true, false, false);
    CKrSelectionRequest request(*this, m_document);
    request.SetCallerTrackers(trackers);
    request.SetInputRequest(&own.Request());
    return request.SelectSingleEntity(prompt, set, filter, point, pointReturned, optionFlags, removeFlags, false);
}

int CKrUserIOImpl::DoEntselKeepPickfirst(const CKrString& prompt, CKrSelectionSet* set,
                                         const CKrSelectionFilter* filter, OdGePoint3d& point, bool& pointReturned,
                                         int optionFlags, int removeFlags, const CKrTrackerList* trackers)
{
    // The last argument goes to the scope and, below, to the request too. It makes the prompt
    // leave the pickfirst set alone instead of taking it as the answer or clearing it.
    const CKrSelectionRequestScope own(*this, 2, set, true, false, true);
    CKrSelectionRequest request(*this, m_document);
    request.SetCallerTrackers(trackers);
    request.SetInputRequest(&own.Request());
    return request.SelectSingleEntity(prompt, set, filter, point, pointReturned, optionFlags, removeFlags, true);
}
