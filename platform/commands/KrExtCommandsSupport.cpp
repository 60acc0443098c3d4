/*
 * Gives the commands their common ground: reaching the document they run in, asking the user, and
 * adding to the drawing. A Run is made from the command context when a command starts; its request
 * methods put the prompt to the document's input service and turn the result code into a value, a
 * keyword or Enter, while a cancel leaves as a thrown OdEdCancel. Where a command may run without
 * a document, text answers come from the static expression parser and file names also from a
 * dialog. The free functions read host variables, find a document's database and add blocks and
 * entities, and the last ones build the command objects for the stack.
 */
#include "KrExtCommands.h"
#include "KrActiveDocument.h"
#include "KrDrawingQueries.h"
#include "KrExtCommandsSupport.h"
#include "KrHostAppServices.h"
#include "KrInterfaces.h"
#include "KrServices.h"
#include "KrExpressionParser.h"
#include "KrKeywordArray.h"
#include "KrPointUserIO.h"
#include "KrSelectionUserIO.h"
#include "KrViSelectionSet.h"
#include "KrUserIO.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdDxfCode.h"
#include <QFileInfo>
#include <cmath>

namespace KrExt {

Run::Run(OdEdCommandContext* ctx, bool withoutDocument)
{
    // The cast gives null for a context of another kind, which then counts as having no document.
    context = dynamic_cast<CKrCommandContext*>(ctx);
    document = context ? context->GetDocument() : nullptr;
    io = context ? context->userIO() : nullptr;
    services = GetKrSystemServices();
    // The system services are required in any case; the context, document and input only when the
    // command cannot do without a document.
    if (!services || (!withoutDocument && (!context || !document || !io)))
        throw OdError(eNotApplicable, OdString("The command runs in a document"));
    // Keeps the three together: either all are set or none is. The other methods rely on it when
    // they test only io and then use the document.
    if (!document || !io) {
        context = nullptr;
        document = nullptr;
        io = nullptr;
    }
}

// The services pointer needs no test, because the constructor throws when there are none.
void Run::Say(const QString& text) const
{
    // A message is a line of its own: what follows starts below it.
    if (io)
        io->Write(CKrString(QLatin1Char('\n') + text + QLatin1Char('\n')));
    else
        services->WriteMessage(CKrString(QLatin1Char('\n') + text + QLatin1Char('\n')), nullptr);
}

namespace {
// The prompt on a line of its own (the command window runs line feeds in a
// row together).
CKrString ownLine(const QString& prompt)
{
    // An empty prompt stays empty, so it does not turn into a blank line.
    return CKrString(prompt.isEmpty() || prompt.startsWith(QLatin1Char('\n')) ? prompt : QLatin1Char('\n') + prompt);
}

// A point answer: true with the point, false for Enter; cancel throws.
bool pointAnswer(const OdResBufPtr& answer, OdGePoint3d& point)
{
    // A missing answer counts as a cancel, not as Enter.
    const int type = answer ? answer->restype() : kRtCancel;
    if (type == kRtCancel || type == kRtError)
        throw OdEdCancel();
    if (type != kRt3dPoint)
        return false;
    point = answer->getPoint3d();
    return true;
}
} // namespace

// Answers the trimmed text, or an empty one for Enter; callers such as AskKeyword() read empty as
// "take the default". A cancel throws and does not return.
QString Run::Ask(const QString& prompt, bool allowSpaces) const
{
    if (io) {
        // The string request of the user-input service.
        CKrString text;
        const int code = io->GetString(allowSpaces, ownLine(prompt), CKrString(), &text);
        if (code == kRtCancel || code == kRtError)
            throw OdEdCancel();
        if (code != kRtNorm && code != kRtKeyword)
            return QString();
        return QString(text).trimmed();
    }
    // No document to ask in: the next word of the command's expression, if
    // there is one.
    services->WriteMessage(CKrString(prompt), nullptr);
    CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser();
    // The parser serves here only if it belongs to no document and still has words. Otherwise
    // nobody can answer, and the command ends as cancelled; that also ends the repeating loops of
    // AskDegrees() and AskKeyword().
    if (!parser || parser->GetDocument() || !parser->GetExpression() || parser->GetExpression()->IsEmpty())
        throw OdEdCancel();
    const OdResBufPtr answer = parser->GetToken();
    const int type = answer ? answer->restype() : kRtCancel;
    if (type == kRtCancel || type == kRtError)
        throw OdEdCancel();
    // A token that is no string reads as Enter does.
    if (type != kRtString)
        return QString();
    return QString(answer->getString()).trimmed();
}

// Repeats until it gets a number or Enter. The value is not brought into one turn: 450 is answered
// as 450.
double Run::AskDegrees(const QString& prompt, double defaultDegrees) const
{
    for (;;) {
        const QString typed = Ask(prompt);
        if (typed.isEmpty())
            return defaultDegrees;
        bool ok = false;
        const double degrees = typed.toDouble(&ok);
        if (ok && std::isfinite(degrees))
            return degrees;
        Say(tr("Requires a number."));
    }
}

// Tries three readings in order: the whole keyword, its shortcut, then any beginning that fits one
// keyword alone. It answers the keyword as spelled in the list, whatever the case typed, and an
// empty text when nothing fits or the beginning is shared.
QString MatchKeyword(const QString& answer, const QStringList& keywords)
{
    QString text = answer.trimmed();
    // One leading underscore, the mark of a global name, is dropped: "_Back" is matched as "Back".
    if (text.startsWith(QLatin1Char('_')))
        text.remove(0, 1);
    if (text.isEmpty())
        return QString();
    for (const QString& keyword : keywords)
        if (keyword.compare(text, Qt::CaseInsensitive) == 0)
            return keyword;
    // A keyword's shortcut is what comes before its first small letter
    // ("Back" B, "BEgin" BE): typed whole it names the one keyword whose
    // shortcut it is.
    QString found;
    // With "Back" and "BEgin", a typed "b" equals the shortcut B but not BE, so the count is 1 and
    // "Back" is answered although both keywords begin with that letter.
    int shortcuts = 0;
    for (const QString& keyword : keywords) {
        int length = 0;
        // Whatever is not a small letter belongs to the shortcut, digits too: "3Point" has 3P.
        while (length < keyword.size() && !keyword[length].isLower())
            ++length;
        if (length > 0 && keyword.leftRef(length).compare(text, Qt::CaseInsensitive) == 0) {
            found = keyword;
            ++shortcuts;
        }
    }
    if (shortcuts == 1)
        return found;
    // Reached when no shortcut fits or several do. "Open" and "Options" share the shortcut O, so
    // "o" counts 2 and the last one found must be dropped; as a beginning, "o" and "op" still fit
    // both and answer nothing, "ope" gives "Open".
    found.clear();
    for (const QString& keyword : keywords) {
        if (keyword.startsWith(text, Qt::CaseInsensitive)) {
            if (!found.isEmpty())
                return QString(); // more than one begins so
            found = keyword;
        }
    }
    return found;
}

// Enter gives the default. With a non-null other, text that is no keyword comes back through it
// with an empty result instead of being asked again; other is untouched in the remaining cases, so
// a caller with an empty default can tell Enter from free text by it.
QString Run::AskKeyword(const QString& prompt, const QStringList& keywords, const QString& defaultKeyword,
                        QString* other) const
{
    for (;;) {
        const QString answer = Ask(prompt);
        if (answer.isEmpty())
            return defaultKeyword;
        const QString keyword = MatchKeyword(answer, keywords);
        if (!keyword.isEmpty())
            return keyword;
        if (other) {
            *other = answer;
            return QString();
        }
        Say(tr("Invalid option keyword."));
    }
}

bool Run::AskPoint(const QString& prompt, OdGePoint3d& point) const
{
    // Without a document, no word of the expression is taken as a point: the request ends as a
    // cancel.
    if (!io)
        throw OdEdCancel();
    // The user-input service's point request (modifiers, relative input).
    return pointAnswer(io->GetPoint(ownLine(prompt)), point);
}

bool Run::AskCorner(const QString& prompt, const OdGePoint3d& first, OdGePoint3d& point) const
{
    if (!io)
        throw OdEdCancel();
    // The corner request: the rectangle from the first corner follows the
    // cursor.
    return pointAnswer(io->GetCorner(ownLine(prompt), first), point);
}

namespace {
// The keywords of the next request: each offered by its name, answered by
// its global name ("_" and the name).
void offerKeywords(CKrUserIO* io, std::uint32_t flags, const QStringList& keywords)
{
    CKrKeywordArray array;
    // The first text is the global name the request answers with, the second the one the user
    // sees. MatchKeyword() later drops the underscore again.
    for (const QString& keyword : keywords)
        array.push_back(CKrString(QLatin1Char('_') + keyword), CKrString(keyword));
    io->InitGet(flags, array);
}

// What a point or distance request answered; anything but a value, a
// keyword or Enter ends the command as a cancel.
Run::Reply requestReply(CKrUserIO* io, int code, const QStringList& keywords, QString* keyword)
{
    if (code == kRtNorm)
        return Run::Reply::Value;
    if (code != kRtKeyword)
        throw OdEdCancel();
    // A keyword code whose text matches none of the offered ones, as an empty line does, is
    // reported as Enter.
    const QString answered = MatchKeyword(io->GetLastKeyword(), keywords);
    if (answered.isEmpty())
        return Run::Reply::Enter;
    if (keyword)
        *keyword = answered;
    return Run::Reply::Keyword;
}
} // namespace

// The point holds an answer only for Reply::Value, and the keyword is set only for Reply::Keyword.
// Input without a point request throws eNotApplicable, which is an error and not a cancel.
Run::Reply Run::AskPoint(const QString& prompt, const QStringList& keywords, const OdGePoint3d* base,
                         OdGePoint3d& point, QString* keyword, CKrEdInputTracker* preview) const
{
    CKrPointUserIO* points = io ? KrPointUserIO(io) : nullptr;
    if (!points)
        throw OdError(eNotApplicable, OdString("The document's input has no point request"));
    // The keywords hold for the next request, so nothing that asks may come between this call and
    // GetPoint().
    offerKeywords(io, 0, keywords);
    const int code = points->GetPoint(ownLine(prompt), nullptr, base, &point, preview);
    return requestReply(io, code, keywords, keyword);
}

Run::Reply Run::AskDistance(const QString& prompt, const QStringList& keywords, const OdGePoint3d* base,
                            const double* defaultValue, double& distance, QString* keyword,
                            CKrEdInputTracker* preview, bool zeroAllowed) const
{
    CKrPointUserIO* points = io ? KrPointUserIO(io) : nullptr;
    if (!points)
        throw OdError(eNotApplicable, OdString("The document's input has no distance request"));
    // A negative distance is never taken, 0 only when allowed.
    constexpr std::uint32_t kNoZero = 0x02;
    constexpr std::uint32_t kNoNegative = 0x04;
    // The flags come to 0x06 when zero is refused and to 0x04 when it is allowed.
    offerKeywords(io, kNoNegative | (zeroAllowed ? 0u : kNoZero), keywords);
    const int code = points->GetDist(ownLine(prompt), defaultValue, base, &distance, nullptr, preview);
    return requestReply(io, code, keywords, keyword);
}

Run::Reply Run::PickEntity(const QString& prompt, const QStringList& keywords, OdDbObjectId& id, OdGePoint3d& point,
                           QString* keyword) const
{
    CKrSelectionUserIO* selection = io ? KrSelectionUserIO(io) : nullptr;
    if (!selection)
        throw OdError(eNotApplicable, OdString("The document's input has no selection"));
    // One pick (option flags as the C interface's entity pick), the pick
    // point answered.
    constexpr int kOptionFlags = 2;
    constexpr int kRemoveFlags = 32;
    for (;;) {
        // A new set in each round, so that a missed pick leaves nothing behind for the next one.
        CKrSelectionSetImplPrivate chosen(document, false, false);
        bool pointReturned = false;
        // Offered again in each round, because the keywords last for one request only.
        offerKeywords(io, 0, keywords);
        const int code = selection->DoEntselKeepPickfirst(ownLine(prompt), &chosen, nullptr, point, pointReturned,
                                                          kOptionFlags, kRemoveFlags, nullptr);
        if (code == kRtCancel)
            throw OdEdCancel();
        if (code == kRtKeyword)
            return requestReply(io, code, keywords, keyword);
        // A normal code with an empty set is a pick that hit nothing: it falls through to the
        // message and the next round. Only the first object of the set is answered.
        if (code == kRtNorm && chosen.GetCount() > 0) {
            id = chosen.GetAt(0);
            return Reply::Value;
        }
        if (code == kRtNone)
            return Reply::Enter;
        Say(tr("No object found there."));
    }
}

// Answers the objects already selected if pickfirst is set and there are some, and asks otherwise.
// An empty result means that nothing was chosen; a cancel throws.
std::vector<OdDbObjectId> Run::SelectEntities(const QString& prompt, bool pickfirst) const
{
    CKrSelectionUserIO* selection = io ? KrSelectionUserIO(io) : nullptr;
    if (!selection)
        throw OdError(eNotApplicable, OdString("The document's input has no selection"));
    CKrSelectionSet* picked = pickfirst ? document->GetSelectionSet() : nullptr;
    // Remembered before the request, since it decides both the mode and whether the document's own
    // selection is cleared afterwards.
    const bool implied = picked && picked->GetCount() > 0;
    // Mode 2 takes the pickfirst set, mode 1 asks until an empty answer;
    // every selection method is offered.
    constexpr int kImplied = 2;
    constexpr int kUser = 1;
    constexpr int kAllMethods = 0x7F1FF;
    constexpr int kRemoveFlags = 105;
    CKrSelectionSetImplPrivate chosen(document, false, false);
    std::vector<OdGePoint3d> points;
    const int code = selection->DoSSGet(implied ? kImplied : kUser, &chosen, kAllMethods, ownLine(prompt),
                                        CKrString(), nullptr, &points, false, kRemoveFlags, nullptr);
    if (code == kRtCancel)
        throw OdEdCancel();
    // The earlier selection is used up by the command. After a cancel it stays, because the throw
    // above comes first.
    if (implied)
        picked->Clear();
    // An answer ended by a keyword still hands over the objects gathered so far.
    return code == kRtNorm || code == kRtKeyword ? chosen.GetIdArray() : std::vector<OdDbObjectId>();
}

// Returns "Yes" or "No" and nothing else: Cancel throws on both ways, and Enter on the command
// line means Yes.
QString Run::AskYesNoCancel(const QString& question) const
{
    // The box is shown only if FILEDIA is not 0, no script is running in the document and there is
    // a main window; otherwise the question goes to the command line.
    const bool dialog =
        KrReadVariableNumber("FILEDIA", 1) != 0 && !(document && document->IsScriptRunning()) && services->GetMainWidget();
    if (dialog) {
        constexpr unsigned kYesNoCancelQuestion = 0x3 | 0x20;
        constexpr int kIdYes = 6;
        constexpr int kIdNo = 7;
        const int answer =
            services->ShowAlert(CKrString(question), CKrString(QCoreApplication::applicationName()), kYesNoCancelQuestion);
        if (answer == kIdYes)
            return QStringLiteral("Yes");
        if (answer == kIdNo)
            return QStringLiteral("No");
        // Whatever is neither Yes nor No counts as Cancel.
        throw OdEdCancel();
    }
    const QStringList keywords{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")};
    const QString answer = AskKeyword(question + QStringLiteral(" [Yes/No/Cancel] <Yes>: "), keywords, keywords[0]);
    if (answer == keywords[2])
        throw OdEdCancel();
    return answer;
}

// Gets a file name or one of the question's keywords in one of two ways: without a document from a
// dialog or the command's expression, with one from the input service's file-name request. The
// result also tells whether a dialog answered. Cancelling either way throws.
Run::FileNameAnswer Run::AskFileName(const FileNameQuestion& question) const
{
    FileNameAnswer out;
    const bool dialogWanted =
        !question.commandLine && KrReadVariableNumber("FILEDIA", 1) != 0 && services->GetMainWidget();
    CKrFileNameDialog args;
    args.type = question.save ? 1 : 0;
    args.title = CKrString(question.message);
    args.defaultName = CKrString(question.defaultName);
    args.extensions = CKrString(question.extensions);
    args.dialogName = CKrString(QStringLiteral("ExtCommands"));
    // The dialog writes the chosen filter through a pointer, and the question is const, so a local
    // copy takes it. args also points at startFolder, and so must not be used after this function
    // returns.
    int filterIndex = question.filterIndex;
    args.filterIndex = &filterIndex;
    CKrString startFolder;
    // A negative kind means that no folder is looked up or remembered; the dialog then gets the
    // default name as it was given.
    if (question.folderKind >= 0) {
        services->GetDialogFolder(question.folderKind, startFolder, question.folderContext);
        args.folder = &startFolder;
        // The dialog offers the name in its start folder.
        if (!startFolder.isEmpty())
            args.defaultName = CKrString(QFileInfo(question.defaultName).fileName());
    }
    // The folder of a file chosen in the dialog is remembered for the next
    // one; a save tells it once the drawing is saved.
    const auto remember = [&](const QString& chosen) {
        if (question.folderKind >= 0 && question.folderKind != 6 && !chosen.isEmpty())
            services->SetDialogFolder(question.folderKind, CKrString(chosen));
    };
    if (!io) {
        // No document: the command's expression answers; a dialog when it
        // holds no further word. Without a drawing there is no command line
        // to ask on, so a menu or a key gets the dialog whatever FILEDIA
        // says; a script is never stopped by one it did not ask for.
        CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser();
        const bool scripted =
            parser && !parser->GetDocument() && parser->GetExpression() && !parser->GetExpression()->IsEmpty();
        CKrScriptEngine* engine = GetKrScriptEngine();
        const bool scriptRuns = engine && engine->IsScriptActive();
        // With FILEDIA 0 and no word left, a menu pick still opens the dialog, provided the
        // question is not a command-line one and a main window exists. A running script goes on to
        // Ask() instead, which cancels because the expression is empty.
        if (!scripted && (scriptRuns ? dialogWanted : !question.commandLine && services->GetMainWidget())) {
            int result = -5001;
            CKrString chosen;
            if (services->GetFileNameEx(result, &chosen, 0, args.type, args.title, args.defaultName, args.extensions,
                                        args.dialogName, &filterIndex, args.folder, 0, nullptr, nullptr,
                                        false) != kRtNorm)
                throw OdEdCancel();
            out.name = chosen;
            remember(out.name);
            out.dialog = true;
            out.filterIndex = filterIndex;
            return out;
        }
        QString prompt = question.message;
        // The message "Drawing name" with the keywords DWG and DXF in the prompt and the default
        // "Plan.dwg" is asked as "Drawing name or [DWG/DXF] <Plan.dwg>: ".
        if (!question.keywords.isEmpty())
            prompt += (question.keywordsInPrompt ? QStringLiteral(" or [") : QStringLiteral(" [")) +
                      question.keywords.join(QLatin1Char('/')) + QLatin1Char(']');
        if (!question.defaultName.isEmpty())
            prompt += QStringLiteral(" <") + question.defaultName + QLatin1Char('>');
        const QString answer = Ask(prompt + QStringLiteral(": "));
        // Keywords come before names, and their beginnings count too: with DXF offered, a typed
        // "dx" is the keyword and not a file of that name. An empty answer matches nothing and so
        // takes the default name.
        out.keyword = MatchKeyword(answer, question.keywords);
        if (out.keyword.isEmpty())
            out.name = answer.isEmpty() ? question.defaultName : answer;
        return out;
    }
    bool dialog = dialogWanted;
    QString prompt = question.message;
    // Keywords reach a typed request in one of two ways: written into the prompt and matched here
    // afterwards, or handed to the input service by InitGet(). If a dialog is wanted, neither is
    // done.
    const bool inPrompt = !dialog && question.keywordsInPrompt && !question.keywords.isEmpty();
    if (inPrompt) {
        prompt += QStringLiteral(" or [") + question.keywords.join(QLatin1Char('/')) + QLatin1Char(']');
    } else if (!dialog && !question.keywords.isEmpty()) {
        // The file-name request's string prompt offers them.
        CKrKeywordArray keywords;
        for (const QString& keyword : question.keywords)
            keywords.push_back(CKrString(QLatin1Char('_') + keyword), CKrString(keyword));
        io->InitGet(0, keywords);
    }
    CKrString name;
    // The dialog flag goes in as a wish and comes back as what happened, so the code below goes by
    // it and no longer by dialogWanted.
    const int code = io->GetFileName(&dialog, CKrString(prompt), CKrString(question.defaultName), args, &name);
    out.dialog = dialog;
    if (dialog)
        out.filterIndex = filterIndex;
    if (code == kRtNorm) {
        out.name = QString(name).trimmed();
        // A typed answer that names a keyword of the prompt is that keyword.
        if (inPrompt && !dialog) {
            // The name is cleared when a keyword is found, so that the caller never gets both.
            out.keyword = MatchKeyword(out.name, question.keywords);
            if (!out.keyword.isEmpty())
                out.name.clear();
        }
        // Only a name from the dialog changes the remembered folder; a typed one does not.
        if (dialog)
            remember(out.name);
        return out;
    }
    if (code == kRtKeyword) {
        // A keyword, or an empty line with no name to offer.
        QString keyword = io->GetLastKeyword();
        if (keyword.startsWith(QLatin1Char('_')))
            keyword.remove(0, 1);
        // Stays empty after an empty line, so a result with neither name nor keyword means that
        // the user just pressed Enter.
        out.keyword = MatchKeyword(keyword, question.keywords);
        return out;
    }
    throw OdEdCancel();
}

// Answers a host variable's text. No services, no host, an unknown name and a variable that is not
// a string all give an empty text, so a caller cannot tell them from an empty value.
QString HostText(const char* name)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (!host)
        return QString();
    try {
        const OdResBufPtr value = host->GetVariable(OdString(name));
        return value && value->restype() == kRtString ? QString(value->getString()) : QString();
    } catch (const OdError&) {
        return QString();
    }
}

CKrDatabase* DatabaseOf(CKrDocument* document)
{
    if (!document)
        return nullptr;
    // The smart pointer ends with this function and the plain one returned owns nothing: it is
    // good only as long as the document or another holder keeps the database.
    const OdDbDatabasePtr database = document->GetDatabase();
    return dynamic_cast<CKrDatabase*>(database.get());
}

bool IsChanged(CKrDocument* document)
{
    CKrDatabase* database = DatabaseOf(document);
    // Goes by DBMOD alone; a null document or one without a database counts as unchanged.
    return database && database->getDBMOD() != 0;
}

QString ShownName(CKrDocument* document)
{
    // The document must not be null. "C:/work/Plan.dwg" is shown as "Plan.dwg".
    return QFileInfo(QString(document->GetFileName())).fileName();
}

// Opens the block that is active now for writing and throws if there is none. The Run must have a
// document, as its pointer is used untested.
OdSmartPtr<OdDbBlockTableRecord> WorkingSpace(const Run& run)
{
    const OdDbDatabasePtr database = run.document->GetDatabase();
    OdDbObjectPtr object;
    if (!database || KrGetActiveBlockId(database.get()).openObject(object, OdDb::kForWrite) != eOk)
        throw OdError(eNotApplicable, OdString("The drawing has no space to draw in"));
    OdSmartPtr<OdDbBlockTableRecord> space(OdDbBlockTableRecord::cast(object.get()));
    if (!space)
        throw OdError(eNotApplicable, OdString("The drawing has no space to draw in"));
    return space;
}

OdDbObjectId AddBlock(OdDbDatabase* database, const QString& name, const OdGePoint3d& base)
{
    OdDbObjectPtr object;
    if (database->getBlockTableId().openObject(object, OdDb::kForWrite) != eOk || !OdDbSymbolTable::cast(object.get()))
        throw OdError(eNotApplicable, OdString("The drawing has no block table"));
    OdDbBlockTableRecordPtr block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    block->setName(OdString(name));
    // The record goes into the table before its begin and end are made, because both are added to
    // the database with the record's id as their owner.
    const OdDbObjectId blockId = OdDbSymbolTable::cast(object.get())->add(block.get());
    // The table was opened for writing and is not needed further, so it is let go before the rest
    // of the block is built.
    object.release();
    OdSmartPtr<OdDbBlockBegin> begin = OdRxObjectImpl<OdDbBlockBegin>::createObject();
    begin->setBlockName(OdString(name));
    begin->setOrigin(base);
    OdSmartPtr<OdDbBlockEnd> end = OdRxObjectImpl<OdDbBlockEnd>::createObject();
    block->setBlockEnds(database->addOdDbObject(begin.get(), blockId), database->addOdDbObject(end.get(), blockId));
    return blockId;
}

OdDbObjectId AddEntity(const Run& run, OdDbEntity* entity)
{
    const OdSmartPtr<OdDbBlockTableRecord> space = WorkingSpace(run);
    // Sets layer, colour and the like to the drawing's current ones, so a caller that wants others
    // must set them after AddEntity() and not before.
    entity->setDatabaseDefaults(space->database());
    return space->appendEntity(entity);
}

const OdString Command::groupName() const
{
    return OdString(kKrExtCommandsGroup);
}

OdEdCommandPtr MakeCommand(const char* name, Command::Body body, OdInt32 flags, const char* localName)
{
    return OdEdCommandPtr(OdRxObjectImpl<Command>::createObject(name, body, flags, localName).get());
}

namespace {
// Looks its target up at each run and not when it is made, so the two can be registered in either
// order. The null body is never called, because execute() is overridden.
class Alias : public Command
{
public:
    Alias(const char* name, const char* target, OdInt32 flags) : Command(name, nullptr, flags), m_target(target) {}
    void execute(OdEdCommandContext* ctx) override
    {
        OdEdCommandStackPtr stack = odedRegCmds();
        const OdEdCommandPtr command =
            stack ? stack->lookupCmd(OdString(m_target), OdEdCommandStack::kGlobalNames) : OdEdCommandPtr();
        // A target that is not on the stack ends the command with an error that carries its name.
        if (!command)
            throw OdError(eKeyNotFound, OdString(m_target));
        // The target runs in the alias's own context, and so with the same document and input.
        stack->executeCommand(command.get(), ctx);
    }

private:
    // Only the pointer is kept, so the text must live as long as the command does, as a string
    // literal will.
    const char* m_target;
};
} // namespace

// The flags are the alias's own; those of the target are not looked at.
OdEdCommandPtr MakeAlias(const char* name, const char* globalName, OdInt32 flags)
{
    return OdEdCommandPtr(OdRxObjectImpl<Alias>::createObject(name, globalName, flags).get());
}

} // namespace KrExt
