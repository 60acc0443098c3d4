#pragma once
#include "KrApplicationStub.h"
#include <functional>
#include "KrApplication.h"
#include "KrExpressionParser.h"
// What the user-input cases put in place of the program: host services
// whose variables are plain values of the case, system services that
// record what is written to the command line and what is posted, a
// document manager with one document, and that document with a drawing,
// a command context and pending input text. A scope registers them.
#include "KrCommandContextImpl.h"
#include "KrDatabase.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrHostAppServicesImpl.h"
#include "KrInputPointManagerStub.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include <QStringList>
#include <QThread>
#include <memory>
#include <utility>

#define KR_INPUT_TEST_HOST_VARIABLE(NAME, T)           \
    T get##NAME() const override { return NAME; }     \
    void set##NAME(OdHostVarParam<T> value) override  \
    {                                                 \
        NAME = value;                                 \
        changes << QStringLiteral(#NAME);             \
    }                                                 \
    T NAME{};

class InputTestHost : public CKrHostAppServicesImpl
{
public:
    KR_INPUT_TEST_HOST_VARIABLE(MENUECHO, OdInt16)
    KR_INPUT_TEST_HOST_VARIABLE(SELECTIONCYCLING, OdInt16)
    KR_INPUT_TEST_HOST_VARIABLE(QAFLAGS, OdInt16)
    KR_INPUT_TEST_HOST_VARIABLE(UCSDETECT, OdInt16)
    KR_INPUT_TEST_HOST_VARIABLE(TABMODE, OdInt16)
    KR_INPUT_TEST_HOST_VARIABLE(OSMODE, OdInt16)
    KR_INPUT_TEST_HOST_VARIABLE(DYNASNAP, OdInt16)
    KR_INPUT_TEST_HOST_VARIABLE(DYNMODE, OdInt16)
    KR_INPUT_TEST_HOST_VARIABLE(LANGUAGE, OdInt32)
    QStringList changes;
};

// A drawing that keeps LASTPOINT (the program's database class keeps it
// only while one of its commands runs) and ERRNO.
class InputTestDatabase : public CKrDatabase
{
public:
    OdInt16 getERRNO() const override { return errorNumber; }
    bool setERRNO(OdInt16 value) override
    {
        errorNumber = value;
        return true;
    }
    OdInt16 errorNumber = 0;
    OdGePoint3d getLASTPOINT() const override { return lastPoint; }
    bool setLASTPOINT(OdGePoint3d value) override
    {
        lastPoint = value;
        return true;
    }
    bool UpdateLastPoint(const OdGePoint3d& point) override
    {
        lastPoint = point;
        return true;
    }
    void setInt(const char* name, int value) { setHeaderVar(OdString(name), OdResBuf::newRb(70, OdInt16(value)).get()); }
    void setPoint(const char* name, const OdGePoint3d& value) { setHeaderVar(OdString(name), OdResBuf::newRb(10, value).get()); }
    OdGePoint3d lastPoint;
    // The drawing's own units formatter, when a case gives it one.
    CKrUnitsFormatter* GetUnitsFormatter() const override { return unitsFormatter; }
    CKrUnitsFormatter* unitsFormatter = nullptr;
};

// An input point manager whose cursor the case moves, and whose snap
// finds the end points of the case's segments within one unit of the
// primary point, when OSMODE asks for end points (or, with `kernelSnaps`,
// the kernel's snap points of the entities hit).
class InputTestPoints : public CKrInputPointManagerStub
{
public:
    OdGePoint3d GetCursorPoint() const override { return cursor; }
    bool GetOsnapPoint(bool compute, OdGePoint3d& point, int& mode) override
    {
        if (!compute || kernelSnaps)
            return CKrInputPointManagerStub::GetOsnapPoint(compute, point, mode);
        if (GetCurrentOSMODE() & 1)
            for (const auto& [a, b] : segments)
                for (const OdGePoint3d& end : {a, b})
                    if (end.distanceTo(GetPrimaryPoint()) <= 1.0) {
                        point = end;
                        mode = 1;
                        return true;
                    }
        return false;
    }
    // The entities whose hit point is within one unit of the primary point.
    void GetEntitiesUnderCursor(std::vector<OdDbObjectId>& ids) const override
    {
        for (const auto& [at, id] : hits)
            if (at.distanceTo(GetPrimaryPoint()) <= 1.0)
                ids.push_back(id);
        for (const auto& [at, path] : nestedHits)
            if (at.distanceTo(GetPrimaryPoint()) <= 1.0)
                ids.push_back(path.front());
    }
    // The same with the paths of entities inside block references.
    void GetPathsUnderCursor(std::vector<std::vector<OdDbObjectId>>& paths) const override
    {
        for (const auto& [at, id] : hits)
            if (at.distanceTo(GetPrimaryPoint()) <= 1.0)
                paths.push_back({id});
        for (const auto& [at, path] : nestedHits)
            if (at.distanceTo(GetPrimaryPoint()) <= 1.0)
                paths.push_back(path);
    }
    OdGePoint3d cursor;
    // Set: the kernel's snap points of the entities hit answer instead.
    bool kernelSnaps = false;
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> segments;
    std::vector<std::pair<OdGePoint3d, OdDbObjectId>> hits;
    // Entities inside block references: the references, outermost first,
    // then the entity.
    std::vector<std::pair<OdGePoint3d, std::vector<OdDbObjectId>>> nestedHits;
};

class InputTestDocument : public CKrDocumentStub
{
public:
    InputTestDocument() : database(OdRxObjectImpl<InputTestDatabase>::createObject())
    {
        database->initialize(OdDb::kEnglish); // its tables and standard records
    }
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CKrCommandContext* GetCommandContext() const override { return &context; }
    CKrString* GetInputBuffer() override { return &pending; }
    CKrEditorTracker* GetEditorTrackerObject() const override { return editor; }
    void SetEditorTrackerObject(CKrEditorTracker* tracker) override { editor = tracker; }
    InputTestDatabase* Database() const { return static_cast<InputTestDatabase*>(database.get()); }
    CKrInputPointManager* GetInputPointManager() const override { return &points; }
    CKrActionRecorder* GetActionRecorder() const override { return recorder; }
    CKrExpressionParser* GetCurrentExpressionParser() const override { return parser; }
    CKrCommandsHistory* GetCommandsHistory() const override { return commands; }
    CKrUserIO* GetUserIO() const override { return inputService; }

    OdDbDatabasePtr database;
    mutable OdStaticRxObject<CKrCommandContextImpl> context{this};
    CKrString pending;
    CKrEditorTracker* editor = nullptr;
    mutable InputTestPoints points;
    CKrActionRecorder* recorder = nullptr;
    // The parser processing the document's token, or null.
    CKrExpressionParser* parser = nullptr;
    // The document's command history, or none.
    CKrCommandsHistory* commands = nullptr;
    // The document's user-input service, or none.
    CKrUserIO* inputService = nullptr;
};

// Answers queued as a script would queue them: each wait takes the next.
class InputTestScript : public CKrExecutionContext
{
public:
    CKrExpressionParser* GetExpressionParser() override { return nullptr; }
    OdResBufPtr Execute() override { return {}; }
    int GetKind() const override { return 0; }
    void SetKind(int) override {}
    void GetNextExpression(CKrCommandExpression& out) override
    {
        if (beforeNext)
            beforeNext();
        if (!answers.isEmpty()) {
            out.SetBuffer(answers.takeFirst());
            out.SetUCS(ucs);
        }
    }
    QList<OdResBufPtr> answers;
    // The answers' points are in the user coordinate system (a script's).
    bool ucs = false;
    // Runs before each answer is taken (what the view would do meanwhile).
    std::function<void()> beforeNext;
};

class InputTestServices : public CKrSystemServicesStub
{
public:
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    CKrMainFrame* GetMainFrame() const override { return frame; }
    CKrDocumentManager& GetDocumentManager() override { return manager; }
    void WriteToCommandLine(const CKrString& text, CKrDocument*) override { commandLine << text; }
    void WriteToCommandWindow(const CKrString& text, CKrDocument*, bool) override { commandWindow << text; }
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        posted << chain;
        return {};
    }
    int ShowAlert(const CKrString& text, const CKrString&, unsigned) override
    {
        alerts << text;
        alertThreads << QThread::currentThread();
        return alertButton;
    }
    QStringList alerts;
    QList<QThread*> alertThreads;
    int alertButton = 1;
    CKrExecutionContext* GetCommandExecutionContext() const override { return const_cast<InputTestScript*>(&script); }
    // The file dialog: records what it was asked and answers dialogNames
    // (5100), or -5002 when there are none.
    int GetFileNameEx(int& result, CKrString* fileName, quint64, int type, const CKrString& title,
                      const CKrString& defaultName, const CKrString& extensions, const CKrString&, int*, CKrString*,
                      unsigned, int*, std::shared_ptr<CKrCommonFileItem>*, bool) override
    {
        dialogs << QStringList{QString::number(type), title, defaultName, extensions};
        const CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser();
        dialogParserKeptBlanks << (parser && parser->GetIgnoreWhiteSpace());
        result = dialogNames.isEmpty() ? -5002 : 5100;
        if (fileName && !dialogNames.isEmpty())
            *fileName = CKrString(dialogNames.first());
        return result;
    }
    int GetFileNames(int& result, std::vector<CKrString>* fileNames, quint64, int type, const CKrString& title,
                     const CKrString& defaultName, const CKrString& extensions, const CKrString&, int*, CKrString*,
                     unsigned, int*) override
    {
        dialogs << QStringList{QString::number(type), title, defaultName, extensions};
        result = dialogNames.isEmpty() ? -5002 : 5100;
        if (fileNames)
            for (const QString& name : dialogNames)
                fileNames->push_back(CKrString(name));
        return result;
    }
    int GetSystemCodePage() const override { return systemCodePage; }
    QList<QStringList> dialogs;
    // Per single-name dialog: the running expression's parser read blanks
    // as part of a word then.
    QList<bool> dialogParserKeptBlanks;
    QStringList dialogNames;
    int systemCodePage = 46;
    CKrHostAppServices* host = nullptr;
    CKrMainFrame* frame = nullptr;
    InputTestScript script;
    CKrDocumentManagerStub manager;
    QStringList commandLine;
    QStringList commandWindow;
    QList<OdResBufPtr> posted;
};

struct InputTestWorld
{
    InputTestWorld() : m_previous(GetKrSystemServices())
    {
        services.host = &host;
        services.manager.document = document;
        SetKrSystemServices(&services);
    }
    ~InputTestWorld() { SetKrSystemServices(m_previous); }
    InputTestWorld(const InputTestWorld&) = delete;
    InputTestWorld& operator=(const InputTestWorld&) = delete;

    OdStaticRxObject<InputTestHost> host;
    std::shared_ptr<InputTestDocument> document = std::make_shared<InputTestDocument>();
    InputTestServices services;

private:
    CKrSystemServices* m_previous;
};

// An application for cases that run the input loop: each loop comes from
// the case's `makeLoop`.
class InputTestApplication : public CKrApplicationStub
{
public:
    std::unique_ptr<CKrInputLoop> CreateInputLoop() override { return makeLoop(); }
    std::function<std::unique_ptr<CKrInputLoop>()> makeLoop;
};

// An input loop that runs the case's look (`during`) while the request
// waits, then cancels the request. A wait inside the look (a transparent
// command's) looks at nothing.
class InputTestLookLoop : public CKrInputLoop
{
public:
    explicit InputTestLookLoop(std::function<void()>& during) : m_during(during) {}
    void SetDocument(CKrDocument*) override {}
    void SetPickOnPress(bool) override {}
    void SetPickOnRelease(bool) override {}
    void SetDelegate(bool, CKrNoteEditorTracker*) override {}
    int Run() override
    {
        if (m_during) {
            const std::function<void()> during = std::exchange(m_during, nullptr);
            during();
            m_during = during;
        }
        m_expression.SetBuffer(OdResBuf::newRb(kRtCancel));
        return 0;
    }
    const CKrCommandExpression& GetExpression() const override { return m_expression; }

private:
    std::function<void()>& m_during;
    CKrCommandExpression m_expression;
};

// An application whose input loops run the case's look and cancel.
class InputTestLookApplication : public InputTestApplication
{
public:
    InputTestLookApplication() { makeLoop = [this] { return std::make_unique<InputTestLookLoop>(during); }; }
    std::function<void()> during;
};

// The application of a case while the scope lasts; the previous one comes
// back after.
struct InputTestApplicationScope
{
    explicit InputTestApplicationScope(CKrApplication* application) { SetKrApplication(application); }
    ~InputTestApplicationScope() { SetKrApplication(previous); }
    InputTestApplicationScope(const InputTestApplicationScope&) = delete;
    InputTestApplicationScope& operator=(const InputTestApplicationScope&) = delete;

    CKrApplication* previous = GetKrApplication();
};
