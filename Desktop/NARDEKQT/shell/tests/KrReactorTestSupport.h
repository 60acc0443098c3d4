/*
 * Lets a test run reactors against documents, command contexts and commands that it builds itself.
 * Answers to a reactor's questions come from public fields set beforehand, and the changes it asks
 * for are appended to one string list in call order, so a test can compare both content and
 * sequence. The lookup class keeps plain pointers and hands out shared pointers that own nothing,
 * so the test's documents must outlive the reactors' use of them. The editor scope swaps the
 * global editor and puts the former one back.
 */
#pragma once
// Documents with every face the editor and grip reactors use, recording
// what the reactors do to them.
#include "KrDatabaseImpl.h"
#include "KrDatabaseModule.h"
#include "KrDocumentStub.h"
#include "KrHvtWrapper.h"
#include "KrReactorDocuments.h"
#include "OdaKit.h"
#include <QStringList>

class FakeReactorDocument : public CKrReactorDocument, public CKrDocumentStub
{
public:
    FakeReactorDocument() : database(CKrDatabaseImpl::createObject()) { wrapper.SetDocument(this); }

    CKrString GetFileName() const override { return CKrString("fake.dwg"); }
    CKrDocument* GetDocument() const override { return const_cast<FakeReactorDocument*>(this); }
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CHvtWrapper* GetHvtWrapper() const override { return const_cast<CHvtWrapper*>(&wrapper); }
    TopToken GetTopToken() const override { return top; }
    int GetTokenCount() const override { return tokens; }
    bool IsLISPActive() const override { return lisp; }
    bool IsTransparentCommandActive() const override { return transparent; }
    bool HasSelectionSet() const override { return hasSelection; }
    bool IsSelectionSetEmpty() const override { return selectionEmpty; }
    // Besides logging, this changes what IsSelectionSetEmpty answers from now on; hasSelection
    // stays as it was.
    void ClearSelectionSet() override { calls << "clear"; selectionEmpty = true; }
    void SetSelectionSetRemoveMode(bool on) override { calls << (on ? "remove mode on" : "remove mode off"); }
    bool HasDevice() const override { return device; }
    void FirstPostCommandUpdate() override { calls << "update 1"; }
    void SecondPostCommandUpdate() override { calls << "update 2"; }
    void RedrawDevice() override { calls << "redraw"; }
    bool HasGraphicsModel() const override { return graphicsModel; }
    void ApplyFieldDisplayChanges() override { calls << "field display"; }
    void SetCurrentOSMODE(unsigned osmode) override { calls << QStringLiteral("osmode %1").arg(osmode); }
    // A bool goes into arg as a number, so switching on is logged as "ortho 1" and off as "ortho
    // 0".
    void EnableOrthoCalculation(bool on) override { calls << QStringLiteral("ortho %1").arg(on); }
    void EnableOtrackCalculation(bool on) override { calls << QStringLiteral("otrack %1").arg(on); }
    void SetModelessOperation(bool on) override { calls << QStringLiteral("modeless %1").arg(on); }
    void SetDocumentTitle(const CKrString& path, bool readOnly) override
    {
        calls << QStringLiteral("title %1 %2").arg(path).arg(readOnly);
    }

    CKrDatabaseImplPtr database;
    CHvtWrapper wrapper;
    TopToken top;
    int tokens = 0;
    bool lisp = false;
    bool transparent = false;
    // By default there is a set with something in it, so a reactor that clears selections has work
    // to do.
    bool hasSelection = true;
    bool selectionEmpty = false;
    bool device = false;
    bool graphicsModel = false;
    QStringList calls;
};

// Shares documents that the test owns.
inline CKrReactorDocumentPtr Share(FakeReactorDocument& document)
{
    // The aliasing constructor with an empty owner gives a pointer that is not null but counts
    // nothing: dropping the last copy never deletes the document.
    return CKrReactorDocumentPtr(std::shared_ptr<void>(), &document);
}

class FakeReactorDocuments : public CKrReactorDocuments
{
public:
    CKrReactorDocumentPtr GetActive() override { return active ? Share(*active) : nullptr; }
    CKrReactorDocumentPtr FromContext(OdEdCommandContext* context) override
    {
        // Matches by address and takes the first pair, so a context listed twice finds its earlier
        // document.
        for (auto& [ctx, doc] : contexts)
            if (ctx == context)
                return Share(*doc);
        return nullptr;
    }
    CKrReactorDocumentPtr FromDatabase(OdDbDatabase* database) override
    {
        // Only documents put into all are searched; setting active alone does not make a document
        // findable here.
        for (FakeReactorDocument* doc : all)
            if (doc->GetDatabase().get() == database)
                return Share(*doc);
        return nullptr;
    }
    QList<CKrReactorDocumentPtr> GetAll() override
    {
        QList<CKrReactorDocumentPtr> out;
        for (FakeReactorDocument* doc : all)
            out << Share(*doc);
        return out;
    }

    FakeReactorDocument* active = nullptr;
    QList<FakeReactorDocument*> all;
    QList<std::pair<OdEdCommandContext*, FakeReactorDocument*>> contexts;
};

class FakeCommandContext : public OdEdCommandContext
{
public:
    OdRxObject* baseDatabase() override { return nullptr; }
};

class FakeCommand : public OdEdCommand
{
public:
    // Without a local name both names are the same: FakeCommand("LINE", 0) answers LINE to either
    // question.
    FakeCommand(const char* name, OdInt32 flags, const char* local = nullptr)
        : m_name(name), m_local(local ? local : name), m_flags(flags) {}
    const OdString groupName() const override { return OdString("TEST"); }
    const OdString globalName() const override { return m_name; }
    const OdString localName() const override { return m_local; }
    OdInt32 flags() const override { return m_flags; }
    void execute(OdEdCommandContext*) override {}

private:
    OdString m_name, m_local;
    OdInt32 m_flags;
};

// The kit's editor for the scope: events of the test's objects reach only
// the reactors the test adds.
struct PrivateEditorScope
{
    OdEditorPtr editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    // Runs after editor is built, as members initialise in declaration order; the call hands back
    // the editor it replaces.
    OdEditorPtr previous = odedSetEditor(editor);
    ~PrivateEditorScope() { odedSetEditor(previous); }
};
