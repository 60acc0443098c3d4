#pragma once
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
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include <QStringList>
#include <QThread>
#include <memory>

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

class InputTestDocument : public CKrDocumentStub
{
public:
    InputTestDocument() : database(OdRxObjectImpl<CKrDatabase>::createObject())
    {
        database->initialize(OdDb::kEnglish); // its tables and standard records
    }
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CKrCommandContext* GetCommandContext() const override { return &context; }
    CKrString* GetInputBuffer() override { return &pending; }
    CKrEditorTracker* GetEditorTrackerObject() const override { return editor; }
    void SetEditorTrackerObject(CKrEditorTracker* tracker) override { editor = tracker; }
    CKrDatabase* Database() const { return static_cast<CKrDatabase*>(database.get()); }

    OdDbDatabasePtr database;
    mutable OdStaticRxObject<CKrCommandContextImpl> context{this};
    CKrString pending;
    CKrEditorTracker* editor = nullptr;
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
        if (!answers.isEmpty())
            out.SetBuffer(answers.takeFirst());
    }
    QList<OdResBufPtr> answers;
};

class InputTestServices : public CKrSystemServicesStub
{
public:
    CKrHostAppServices* GetHostAppServices() const override { return host; }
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
    CKrHostAppServices* host = nullptr;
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
