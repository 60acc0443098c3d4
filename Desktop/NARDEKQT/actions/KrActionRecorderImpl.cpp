#include "KrActionRecorderImpl.h"
#include "KrActionMacro.h"
#include "KrCommandToken.h"
#include "KrExpressionParser.h"
#include "KrHostAppServices.h"
#include "KrInputPointManager.h"
#include "KrSelectionKeywords.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdSysVarDict.h"
#include <QCoreApplication>
#include <QSet>

namespace {
OdResBufPtr textBuffer(const QString& text)
{
    return OdResBuf::newRb(kRtString, OdString(text));
}

// Trailing blanks, then trailing line feeds, then leading apostrophes,
// underscores and periods, in this order.
QString setVarName(QString text)
{
    auto chopTrailing = [&](QChar c) {
        while (text.endsWith(c))
            text.chop(1);
    };
    auto chopLeading = [&](QChar c) {
        while (text.startsWith(c))
            text.remove(0, 1);
    };
    chopTrailing(QLatin1Char(' '));
    chopTrailing(QLatin1Char('\n'));
    chopLeading(QLatin1Char('\''));
    chopLeading(QLatin1Char('_'));
    chopLeading(QLatin1Char('.'));
    return text;
}

// Whether the object or one of its owners is an anonymous block.
bool isInAnonymousBlock(const OdDbObject* object)
{
    OdDbObjectId owner = object->ownerId();
    for (int depth = 0; !owner.isNull() && depth < 64; ++depth) {
        const OdDbObjectPtr parent = owner.openObject(OdDb::kForRead, true);
        if (!parent)
            return false;
        if (auto* block = OdDbBlockTableRecord::cast(parent.get()))
            if (block->getName().startsWith(QLatin1Char('*')) && !block->isLayout())
                return true;
        owner = parent->ownerId();
    }
    return false;
}

OdSysVarInfoPtr sysVarEntry(const OdString& name)
{
    const OdSysVarDictionaryPtr dictionary = odSysVarDictionary();
    return dictionary ? dictionary->findInfo(name) : OdSysVarInfoPtr();
}

// The entry's value for the database, mapped as the entry maps reads.
OdResBufPtr convertedValue(const OdSysVarInfo& entry, OdDbDatabase* database, OdResBufPtr value)
{
    if (value && entry.m_mapper)
        entry.m_mapper(database, value.get(), 0);
    return value;
}

OdResBufPtr idBuffer(const OdDbObjectId& id)
{
    OdResBufPtr value = OdResBuf::newRb(330);
    value->setValue(OdInt64(OdUInt64(id.getHandle())));
    return value;
}
} // namespace

CKrActionRecorderImpl::~CKrActionRecorderImpl()
{
    if (m_recording) {
        CKrActionRecordArray dropped;
        StopRecording(dropped);
    }
}

CKrUserIO* CKrActionRecorderImpl::UserIO() const
{
    return m_document ? m_document->GetUserIO() : nullptr;
}

OdDbDatabase* CKrActionRecorderImpl::Database() const
{
    return m_document ? m_document->GetDatabase().get() : nullptr;
}

bool CKrActionRecorderImpl::IsOwnDatabase(const OdDbDatabase* database) const
{
    return database && database == Database();
}

bool CKrActionRecorderImpl::SelectionEmpty() const
{
    const CKrSelectionSet* selection = m_document ? m_document->GetSelectionSet() : nullptr;
    return !selection || selection->GetCount() == 0;
}

// --- faces ---------------------------------------------------------------------------

void CKrActionRecorderImpl::AddFaces()
{
    if (m_facesAdded)
        return;
    if (CKrUserIO* io = UserIO())
        io->AddInputContextReactor(this);
    if (const OdEditorPtr editor = odedEditor())
        editor->addReactor(static_cast<CKrEditorReactor*>(this));
    if (OdDbDatabase* database = Database())
        database->addReactor(static_cast<CKrDatabaseReactor*>(this));
    m_facesAdded = true;
}

void CKrActionRecorderImpl::RemoveFaces()
{
    if (!m_facesAdded)
        return;
    if (CKrUserIO* io = UserIO())
        io->RemoveInputContextReactor(this);
    if (const OdEditorPtr editor = odedEditor())
        editor->removeReactor(static_cast<CKrEditorReactor*>(this));
    if (OdDbDatabase* database = Database())
        database->removeReactor(static_cast<CKrDatabaseReactor*>(this));
    m_facesAdded = false;
}

void CKrActionRecorderImpl::ClearPending()
{
    m_pendingCommands.clear();
    m_pendingInteractions.clear();
    m_pendingSelections.clear();
    m_attachments.clear();
    m_appended.clear();
}

void CKrActionRecorderImpl::StartRecording(bool recordChanges, int mode)
{
    if (m_recording)
        return;
    m_mode = mode;
    m_recording = true;
    m_recordChanges = recordChanges;
    m_recordObjectEvents = true;
    m_recordObjectAdditions = true;
    m_lastInputType = kRtNorm;
    ClearPending();
    AddFaces();
    // Services without documents: no document switches to follow.
    m_managerMembership.JoinCurrent();
    if (m_document)
        if (CKrInputPointManager* points = m_document->GetInputPointManager())
            points->AddTracker(&m_tracker, true);
}

void CKrActionRecorderImpl::StopRecording(CKrActionRecordArray& records)
{
    if (m_document)
        if (CKrInputPointManager* points = m_document->GetInputPointManager())
            points->RemoveTracker(&m_tracker);
    m_recording = false;
    m_recordChanges = false;
    RemoveFaces();
    m_managerMembership.Leave();
    records.clear();
    for (const CKrActionRecordPtr& record : m_records)
        records.append(record);
    m_records.clear();
    m_mode = 0;
    ClearPending();
}

void CKrActionRecorderImpl::PauseRecording()
{
    if (m_recording)
        RemoveFaces();
}

void CKrActionRecorderImpl::ResumeRecording()
{
    if (m_recording)
        AddFaces();
}

void CKrActionRecorderImpl::DocumentToBeDeactivated(CKrDocument* document)
{
    if (document != m_document)
        return;
    // A command that takes its drawing away (NEW, OPEN, a switch to another
    // drawing) ends where this recorder does not hear it: it is left out,
    // and what is done back in this drawing is recorded on its own again
    // instead of going into that command's record.
    if (m_recording) {
        m_pendingCommands.clear();
        m_pendingInteractions.clear();
        m_pendingSelections.clear();
    }
    PauseRecording();
}

void CKrActionRecorderImpl::DocumentActivated(CKrDocument* document)
{
    if (document == m_document)
        ResumeRecording();
}

void CKrActionRecorderImpl::AddRecord(const CKrActionRecordPtr& record)
{
    if (!record)
        return;
    if (!m_pendingCommands.empty())
        m_pendingCommands.back()->GetChildren().append(record);
    else
        m_records.append(record);
}

namespace {
// The last answer among the records, looked for from the end and inside
// commands; null when there is none.
CKrUserInteractionImpl* lastAnswer(const CKrActionRecordArray& records)
{
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (auto* answer = dynamic_cast<CKrUserInteractionImpl*>(it->get()))
            return answer;
        if (auto* command = dynamic_cast<CKrUserCommandImpl*>(it->get()))
            if (CKrUserInteractionImpl* inner = lastAnswer(command->GetChildren()))
                return inner;
    }
    return nullptr;
}
} // namespace

CKrActionRecorder::UserInputMark CKrActionRecorderImpl::RequestUserInput()
{
    if (!m_recording || !m_facesAdded)
        return UserInputMark::kNone;
    if (!m_pendingInteractions.empty() && m_pendingInteractions.back()) {
        m_pendingInteractions.back()->SetUserInputRequest(true);
        return UserInputMark::kWaitingPrompt;
    }
    // Object selections are played as recorded.
    if (!m_pendingSelections.empty())
        return UserInputMark::kNone;
    for (auto it = m_pendingCommands.rbegin(); it != m_pendingCommands.rend(); ++it)
        if (CKrUserInteractionImpl* answer = *it ? lastAnswer((*it)->GetChildren()) : nullptr) {
            answer->SetUserInputRequest(true);
            return UserInputMark::kLastAnswer;
        }
    if (CKrUserInteractionImpl* answer = lastAnswer(m_records)) {
        answer->SetUserInputRequest(true);
        return UserInputMark::kLastAnswer;
    }
    return UserInputMark::kNone;
}

// --- prompts -------------------------------------------------------------------------

void CKrActionRecorderImpl::BeginInteraction(int mode)
{
    m_pendingInteractions.push_back(KrNewRecord<CKrUserInteractionImpl>(mode));
}

void CKrActionRecorderImpl::EndInteraction(int status, CKrUserIO* io, const OdResBufPtr& value)
{
    if (m_pendingInteractions.empty() || !m_pendingInteractions.back())
        return;
    const OdSmartPtr<CKrUserInteractionImpl> record = m_pendingInteractions.back();
    record->SetReturnStatus(status);
    const CKrString rawInput = io ? io->GetRawInputText() : CKrString();
    const CKrString lastInput = io ? io->GetLastInputText() : CKrString();
    const bool keywordPrompt = record->GetMode() == kKrPromptKeyword;
    auto setKeywords = [&] {
        std::vector<CKrString> local;
        std::vector<CKrString> global;
        if (io)
            io->GetCurrentKeywordLists(local, global);
        record->SetKeywords(local, global);
    };
    if (io && io->IsLastAnswerSecret()) {
        // A password is never recorded: only how the prompt ended.
    } else if (status == kRtNorm) {
        bool useCurrentAtPlayback = false;
        if (io && rawInput.isEmpty() && m_lastInputType == kRtString) {
            // Accepted with Enter: the answer is the prompt's default.
            CKrSystemServices* services = GetKrSystemServices();
            CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
            const QString title = host ? QString(host->product()) : QString();
            const QString text = QCoreApplication::translate(
                "CKrActionRecordImpl", "No value was recorded when you pressed the Enter key. \nWhat do you want to do?");
            const QStringList buttons = {
                QCoreApplication::translate("CKrActionRecordImpl", "Use the value that is current at playback"),
                QCoreApplication::translate("CKrActionRecordImpl", "Use the current default value")};
            CKrDocumentWindow* window = m_document ? m_document->GetDocumentWindow() : nullptr;
            useCurrentAtPlayback =
                services && services->AskQuestion(CKrString(text), CKrString(title), buttons,
                                                  window ? window->GetWidget() : nullptr) == 0;
        }
        if (useCurrentAtPlayback) {
            record->SetResult(textBuffer(QString()), kRtNorm);
        } else {
            record->SetResult(value, kRtNorm);
            record->SetRawInput(rawInput);
        }
        if (keywordPrompt)
            setKeywords();
    } else if (status == kRtKeyword) {
        setKeywords();
        CKrString text = rawInput;
        if (io) {
            CKrString matched;
            if (io->MatchCurrentKeywords(rawInput, matched) == 1)
                text = matched;
        }
        record->SetResult(textBuffer(text), kRtKeyword);
    }
    record->SetLastInputText(lastInput);
    AddRecord(record);
    m_pendingInteractions.pop_back();
    m_lastInputType = kRtNorm;
}

void CKrActionRecorderImpl::EndGetPoint(int result, CKrUserIO* io, const OdGePoint3d& point)
{
    EndInteraction(result, io, OdResBuf::newRb(kRt3dPoint, point));
}

void CKrActionRecorderImpl::EndGetAngle(int result, CKrUserIO* io, double value)
{
    EndInteraction(result, io, OdResBuf::newRb(kRtAngle, value));
}

void CKrActionRecorderImpl::EndGetDistance(int result, CKrUserIO* io, double value)
{
    EndInteraction(result, io, OdResBuf::newRb(kRtReal, value));
}

void CKrActionRecorderImpl::EndGetOrientation(int result, CKrUserIO* io, double value)
{
    EndInteraction(result, io, OdResBuf::newRb(kRtAngle, value));
}

void CKrActionRecorderImpl::EndGetCorner(int result, CKrUserIO* io, const OdGePoint3d& point)
{
    EndInteraction(result, io, OdResBuf::newRb(kRt3dPoint, point));
}

void CKrActionRecorderImpl::EndGetScaleFactor(int result, CKrUserIO* io, double value)
{
    EndInteraction(result, io, OdResBuf::newRb(kRtReal, value));
}

void CKrActionRecorderImpl::EndGetString(int result, CKrUserIO* io, const CKrString& text)
{
    EndInteraction(result, io, textBuffer(text));
}

void CKrActionRecorderImpl::EndGetKeyword(int result, CKrUserIO* io, const CKrString& keyword)
{
    // A keyword answered normally plays back as the text it was.
    EndInteraction(result, io, textBuffer(keyword));
}

void CKrActionRecorderImpl::EndGetInteger(int result, CKrUserIO* io, int value)
{
    EndInteraction(result, io, OdResBuf::newRb(kRtLong, OdInt32(value)));
}

void CKrActionRecorderImpl::EndGetColor(int result, CKrUserIO* io, const OdCmEntityColor& color)
{
    EndInteraction(result, io, OdResBuf::newRb(kRtLong, OdInt32(color.colorIndex())));
}

void CKrActionRecorderImpl::EndGetReal(int result, CKrUserIO* io, double value)
{
    EndInteraction(result, io, OdResBuf::newRb(kRtReal, value));
}

// --- selections ----------------------------------------------------------------------

void CKrActionRecorderImpl::BeginSelection(int mode, CKrUserIO* io)
{
    auto record = KrNewRecord<CKrUserSelectionImpl>(mode);
    record->SetSelectionSource(io ? io->GetPromptSelectionSource() : nullptr);
    m_pendingSelections.push_back(record);
}

void CKrActionRecorderImpl::EndSelection()
{
    if (m_pendingSelections.empty())
        return;
    const OdSmartPtr<CKrUserSelectionImpl> record = m_pendingSelections.back();
    record->CaptureSelectedObjects();
    AddRecord(record);
    m_pendingSelections.pop_back();
}

void CKrActionRecorderImpl::AddSelectionStep(const CKrSelectionSet* source, int method,
                                             const OdArray<OdGePoint3d>& points, const void* /*unused*/)
{
    if (m_pendingSelections.empty())
        return;
    CKrUserSelectionImpl& selection = *m_pendingSelections.back();
    if (selection.GetSelectionSource() == source || method == 0)
        selection.AddStep(method, points);
}

void CKrActionRecorderImpl::RecordInputResult(int status, CKrUserIO* io, const OdGePoint3d& /*point*/)
{
    if (m_pendingSelections.empty())
        return;
    CKrUserSelectionImpl& selection = *m_pendingSelections.back();
    if (status == kRtKeyword) {
        const CKrString raw = io ? io->GetRawInputText() : CKrString();
        if (KrIsSelectionKeyword(OdString(raw))) {
            const QString keyword = raw.toUpper();
            if (keyword == QLatin1String("_ADD"))
                selection.AddStep(11, OdArray<OdGePoint3d>());
            else if (keyword == QLatin1String("_REMOVE"))
                selection.AddStep(12, OdArray<OdGePoint3d>());
        } else {
            selection.SetKeywordResult(textBuffer(raw));
            selection.SetReturnStatus(kRtKeyword);
        }
    } else if (status != kRtNorm) {
        selection.SetReturnStatus(status);
    }
}

// --- commands ------------------------------------------------------------------------

void CKrActionRecorderImpl::commandWillStart(OdEdCommand* command, OdEdCommandContext* context)
{
    if (!command)
        return;
    QString globalName = command->globalName();
    QString localName = command->localName();
    auto* commandContext = dynamic_cast<CKrCommandContext*>(context);
    const CKrCommandToken* token = commandContext ? commandContext->GetTopToken() : nullptr;
    if (token && token->IsSetVarCommand())
        globalName = localName = setVarName(token->GetToken());
    const bool actionMacro = command->groupName() == QLatin1String(CKrActionMacro::GroupName);
    m_pendingCommands.push_back(
        KrNewRecord<CKrUserCommandImpl>(CKrString(globalName), CKrString(localName), actionMacro));
}

void CKrActionRecorderImpl::EndCommand(bool keep, OdEdCommand* command)
{
    if (m_pendingCommands.empty())
        return;
    const OdSmartPtr<CKrUserCommandImpl> record = m_pendingCommands.back();
    m_pendingCommands.pop_back();
    if (keep && !(command && (command->flags() & kKrNoActionRecording)))
        AddRecord(record);
}

void CKrActionRecorderImpl::commandEnded(OdEdCommand* command, OdEdCommandContext*)
{
    EndCommand(true, command);
}

void CKrActionRecorderImpl::commandCancelled(OdEdCommand* command, OdEdCommandContext*)
{
    EndCommand(true, command);
}

void CKrActionRecorderImpl::commandFailed(OdEdCommand* command, OdEdCommandContext*)
{
    EndCommand(false, command);
}

void CKrActionRecorderImpl::RecordLayerOption(const CKrString& value, const CKrString& option)
{
    const OdEdCommandPtr layer = odedRegCmds()->lookupCmd(OdString("-LAYER"), OdEdCommandStack::kGlobalNames);
    if (!layer)
        return;
    commandWillStart(layer.get(), m_document ? m_document->GetCommandContext() : nullptr);
    // The answers are the ones given, not what was typed last.
    BeginInteraction(kKrPromptKeyword);
    EndInteraction(kRtNorm, nullptr, textBuffer(option));
    BeginInteraction(kKrPromptString);
    EndInteraction(kRtNorm, nullptr, textBuffer(value));
}

void CKrActionRecorderImpl::EndLayerCommand()
{
    const OdEdCommandPtr layer = odedRegCmds()->lookupCmd(OdString("-LAYER"), OdEdCommandStack::kGlobalNames);
    if (!layer)
        return;
    BeginInteraction(kKrPromptKeyword);
    EndInteraction(kRtKeyword, nullptr, textBuffer(QString()));
    commandEnded(layer.get(), m_document ? m_document->GetCommandContext() : nullptr);
}

void CKrActionRecorderImpl::RecordPropertyChange(OdRxObject* object, const CKrPropertyDescription& property,
                                                 const CKrVariant& value, const CKrVariant& tag)
{
    AddRecord(KrNewRecord<CKrPropertyChangedImpl>(object, std::make_pair(property.category, property.name), value,
                                                  tag));
}

void CKrActionRecorderImpl::AddCustomAction(int kind, const std::vector<CKrCustomActionData>& data)
{
    AddRecord(KrNewRecord<CKrCustomActionImpl>(kind, data));
}

void CKrActionRecorderImpl::OnPlaybackCancelled()
{
    m_playing = false;
    CKrExpressionParser* parser = m_document ? m_document->GetCurrentExpressionParser() : nullptr;
    if (!parser)
        return;
    // The rest of the macro's input goes with the cancel: none of it plays.
    if (const CKrCommandExpressionPtr& expression = parser->GetExpression())
        expression->ClearBuffer();
    OdResBufPtr head;
    OdResBufPtr last;
    while (OdResBufPtr token = parser->GetToken()) {
        token->setNext(OdResBufPtr());
        if (!head)
            head = token;
        else
            last->setNext(token);
        last = token;
    }
    if (head)
        if (CKrSystemServices* services = GetKrSystemServices())
            services->PostCommand(nullptr, head);
}

// --- drawing changes -----------------------------------------------------------------

bool CKrActionRecorderImpl::IsRecordedSysVar(const OdString& name)
{
    static const QSet<QString> names = [] {
        const char* const list[] = {
            "CHAMMODE",   "PICKDRAG",    "ATTDIA",     "ATTREQ",          "RASTERPREVIEW", "PICKFIRST",
            "APBOX",      "IMAGEHLT",    "FILEDIA",    "PROXYNOTICE",     "DELOBJ",        "RTDISPLAY",
            "TEXTFILL",   "EXPLMODE",    "CMDDIA",     "CMDECHO",         "DRAGMODE",      "EDGEMODE",
            "GRIPBLOCK",  "GRIPTIPS",    "HIGHLIGHT",  "TRACKPATH",       "TRIMMODE",      "MBUTTONPAN",
            "NOMUTT",     "PEDITACCEPT", "SNAPTYPE",   "TOOLTIPS",        "STARTUP",       "WMFBKGND",
            "WMFFOREGND", "INSUNITSDEFSOURCE", "AFLAGS", "UCSAXISANG",    "XFADECTL",      "COORDS",
            "LWDEFAULT",  "GRIPHOT",     "GRIPOBJLIMIT", "GRIPS",         "GRIPCOLOR",     "PICKSTYLE",
            "OSMODE",     "APERTURE",    "HPASSOC",    "LOGFILEMODE",     "LWUNITS",       "MENUECHO",
            "OFFSETGAPTYPE", "OLEQUALITY", "POLYSIDES", "CURSORSIZE",     "PLOTROTMODE",   "PROJMODE",
            "PROXYSHOW",  "PICKBOX",     "SHORTCUTMENU", "PICKAUTO",      "EXPERT",        "OSNAPCOORD",
            "PICKADD",    "SAVETIME",    "POLARANG",   "POLARDIST",       "SHPNAME",       "FONTALT",
            "SAVEFILEPATH", "INETLOCATION", "LOGFILEPATH", "POLARADDANG", "CMDLNTEXT",     "PSPROLOG",
            "PUCSBASE",   "SHAPEALT",    "BIGFONTALT", "ACISOUTVER",
        };
        QSet<QString> set;
        for (const char* n : list)
            set.insert(QLatin1String(n));
        return set;
    }();
    return names.contains(name.toUpper());
}

void CKrActionRecorderImpl::RecordSysVar(OdDbDatabase* database, const OdString& name)
{
    const OdSysVarInfoPtr entry = sysVarEntry(name);
    if (!entry || !entry->m_getter)
        return;
    OdResBufPtr value;
    try {
        value = convertedValue(*entry, database, entry->getValue(database));
    } catch (const OdError&) {
        return;
    }
    auto record = KrNewRecord<CKrSysVarChangedImpl>(CKrString(name));
    record->SetValue(value.get());
    AddRecord(record);
}

void CKrActionRecorderImpl::headerSysVarChanged(const OdDbDatabase* database, const OdString& name)
{
    if (IsOwnDatabase(database) && m_recordChanges)
        RecordSysVar(const_cast<OdDbDatabase*>(database), name);
}

void CKrActionRecorderImpl::sysVarChanged(OdDbDatabase* database, const OdString& nameIn)
{
    if (!(IsOwnDatabase(database) || IsRecordedSysVar(nameIn)) || !m_recordChanges)
        return;
    OdString name = nameIn;
    static const QSet<QString> users = {QStringLiteral("*USERS1"), QStringLiteral("*USERS2"), QStringLiteral("*USERS3"),
                                        QStringLiteral("*USERS4"), QStringLiteral("*USERS5")};
    if (users.contains(name.toUpper()))
        name.remove(0, 1);
    RecordSysVar(database ? database : Database(), name);
}

void CKrActionRecorderImpl::objectAppended(const OdDbDatabase* database, const OdDbObject* object)
{
    if (!IsOwnDatabase(database) || !object)
        return;
    m_appended.insert(OdUInt64(object->getDbHandle()));
    if (m_recordChanges && m_recordObjectEvents && m_recordObjectAdditions && !isInAnonymousBlock(object))
        AddRecord(KrNewRecord<CKrObjectAddedImpl>(object));
}

void CKrActionRecorderImpl::objectOpenedForModify(const OdDbDatabase* database, const OdDbObject* object)
{
    if (!IsOwnDatabase(database) || !object || !m_recordChanges)
        return;
    const OdUInt64 handle = OdUInt64(object->getDbHandle());
    if (m_appended.count(handle) || m_attachments.count(handle) || isInAnonymousBlock(object))
        return;
    auto record = KrNewRecord<CKrObjectModifiedImpl>(object);
    record->SnapshotProperties(object);
    auto attachment = OdRxObjectImpl<CKrObjectAttachment>::createObject();
    // The attachment holds the record's reference until the change ends.
    attachment->record = record.detach();
    m_attachments[handle] = attachment;
}

void CKrActionRecorderImpl::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    if (!IsOwnDatabase(database) || !object || !m_recordChanges)
        return;
    const auto it = m_attachments.find(OdUInt64(object->getDbHandle()));
    if (it == m_attachments.end())
        return;
    const OdSmartPtr<CKrObjectModifiedImpl> record(it->second->record, kOdRxObjAttach);
    it->second->record = nullptr;
    m_attachments.erase(it);
    if (isInAnonymousBlock(object))
        return;
    record->CollectChanges(object);
    AddRecord(record);
}

void CKrActionRecorderImpl::objectErased(const OdDbDatabase* database, const OdDbObject* object, bool erased)
{
    if (!IsOwnDatabase(database) || !m_recordChanges || !m_recordObjectEvents || !erased || !object ||
        object->objectId().isNull())
        return;
    // An erased object's pending change ends with it.
    const auto it = m_attachments.find(OdUInt64(object->getDbHandle()));
    if (it != m_attachments.end()) {
        m_attachments.erase(it);
    }
    const std::vector<CKrCustomActionData> data = {
        CKrCustomActionData(std::vector<OdUInt64>{OdUInt64(object->getDbHandle())}),
        CKrCustomActionData(std::vector<OdRxClass*>{object->isA()})};
    AddRecord(KrNewRecord<CKrCustomActionImpl>(17, data));
}

// --- property edits outside commands -------------------------------------------------

bool CKrActionRecorderImpl::MapModelessProperty(const QString& word, bool objectsSelected, ModelessProperty& property)
{
    struct Row
    {
        const char* word;
        const char* emptyCommand;
        const char* selectedCommand;
        const char* variable;
        const char* option;
        int mode;
    };
    static const Row rows[] = {
        {"LINEWEIGHT", "CELWEIGHT", "_CHPROP", "CELWEIGHT", "_LINEWEIGHT", 9},
        {"COLOR", "CECOLOR", "_CHPROP", "CECOLOR", "_COLOR", 6},
        {"DIMSTYLE", "DIMSTYLE", "_OPTCHPROP", "DIMSTYLE", "_DIMSTYLE", 6},
        {"LAYER", "CLAYER", "_CHPROP", "CLAYER", "_LAYER", 6},
        {"LINETYPE", "CELTYPE", "_CHPROP", "CELTYPE", "_LTYPE", 6},
        {"PLOTSTYLE", "CPLOTSTYLE", "_CHPROP", "CPLOTSTYLE", "_PLOTSTYLE", 6},
        {"RICHLINESTYLE", "CMLSTYLE", "_OPTCHPROP", "CMLSTYLE", "_RICHLINESTYLE", 6},
        {"TABLESTYLE", "CTABLESTYLE", "_OPTCHPROP", "CTABLESTYLE", "_TABLESTYLE", 6},
        {"TEXTSTYLE", "TEXTSTYLE", "_OPTCHPROP", "TEXTSTYLE", "_TEXTSTYLE", 6},
    };
    for (const Row& row : rows) {
        if (word != QLatin1String(row.word))
            continue;
        property.command = QLatin1String(objectsSelected ? row.selectedCommand : row.emptyCommand);
        property.variable = QLatin1String(row.variable);
        property.option = objectsSelected ? QString(QLatin1String(row.option)) : QString();
        property.mode = row.mode;
        return true;
    }
    return false;
}

OdResBufPtr CKrActionRecorderImpl::GetCurrentPropertyValue(const QString& name) const
{
    const OdSysVarInfoPtr entry = sysVarEntry(OdString(name));
    OdDbDatabase* database = Database();
    if (!entry)
        return OdResBufPtr();
    OdResBufPtr value;
    try {
        if (SelectionEmpty()) {
            value = entry->getValue(database);
        } else {
            const OdDbObjectPtr object = m_document->GetSelectionSet()->GetAt(0).openObject();
            // An object that is no entity has none of these values.
            const OdDbEntity* entity = object ? OdDbEntity::cast(object.get()) : nullptr;
            if (!entity)
                return OdResBufPtr();
            if (name == QLatin1String("CLAYER")) {
                value = idBuffer(entity->layerId());
            } else if (name == QLatin1String("CELTYPE")) {
                value = idBuffer(entity->linetypeId());
            } else if (name == QLatin1String("CELWEIGHT")) {
                value = OdResBuf::newRb(kRtShort, OdInt16(entity->lineWeight()));
            } else if (name == QLatin1String("CECOLOR")) {
                value = OdResBuf::newRb(5011, OdInt32(entity->color().serializeOut()));
            } else if (name == QLatin1String("TEXTSTYLE")) {
                // The drawing's texts name their style.
                if (auto* text = OdDbText::cast(const_cast<OdDbEntity*>(entity)))
                    value = OdResBuf::newRb(kRtString, text->textStyleName());
                else if (auto* mtext = OdDbMText::cast(const_cast<OdDbEntity*>(entity)))
                    value = OdResBuf::newRb(kRtString, mtext->textStyleName());
            }
        }
        return convertedValue(*entry, database, value);
    } catch (const OdError&) {
        return OdResBufPtr();
    }
}

void CKrActionRecorderImpl::modelessOperationWillStart(const OdString& context)
{
    if (!m_document || m_document->IsCommandActive())
        return;
    const QStringList parts = context.split(QLatin1Char('_'));
    ModelessProperty property;
    if (parts.size() != 2 || parts[1] != QLatin1String("VALUE") ||
        !MapModelessProperty(parts[0], !SelectionEmpty(), property))
        return;
    const CKrString command(property.command);
    m_pendingCommands.push_back(KrNewRecord<CKrUserCommandImpl>(command, command, false));
    if (!property.option.isEmpty()) {
        auto option = KrNewRecord<CKrUserInteractionImpl>(kKrPromptKeyword);
        option->SetReturnStatus(kRtNorm);
        option->SetResult(textBuffer(property.option), kRtNorm);
        AddRecord(option);
    }
    BeginInteraction(property.mode);
}

void CKrActionRecorderImpl::modelessOperationEnded(const OdString& context)
{
    if (!m_document || m_document->IsCommandActive())
        return;
    const QStringList parts = context.split(QLatin1Char('_'));
    const bool selected = !SelectionEmpty();
    ModelessProperty property;
    if (parts.size() != 2 || parts[1] != QLatin1String("VALUE") ||
        !MapModelessProperty(parts[0], selected, property))
        return;
    OdSmartPtr<CKrUserCommandImpl> command = m_pendingCommands.empty() ? nullptr : m_pendingCommands.back();
    OdSmartPtr<CKrUserInteractionImpl> interaction =
        m_pendingInteractions.empty() ? nullptr : m_pendingInteractions.back();
    if (command)
        command->SetRestoreSelection(selected);
    const OdResBufPtr value = GetCurrentPropertyValue(property.variable);
    if (!m_pendingInteractions.empty())
        m_pendingInteractions.pop_back();
    if (!value) {
        if (!m_pendingCommands.empty())
            m_pendingCommands.pop_back();
        return;
    }
    if (interaction) {
        interaction->SetReturnStatus(kRtNorm);
        interaction->SetResult(value, kRtNorm);
        AddRecord(interaction);
    }
    if (!property.option.isEmpty()) {
        // The option prompt ends with an empty answer.
        BeginInteraction(kKrPromptKeyword);
        EndInteraction(kRtNorm, nullptr, textBuffer(QString()));
    }
    if (!m_pendingCommands.empty()) {
        m_pendingCommands.pop_back();
        AddRecord(command);
    }
}

std::unique_ptr<CKrActionRecorder> CreateKrActionRecorder(CKrDocument* document)
{
    return std::make_unique<CKrActionRecorderImpl>(document);
}
