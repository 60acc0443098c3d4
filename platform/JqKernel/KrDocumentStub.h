/*
 * Holds just a file name, two input lists and a live flag, all public so that a test can set them
 * directly. A manager stub holding this document finds it by index or address, but not by database
 * until GetDatabase is overridden.
 */
#pragma once
// A document for tests: an identity with empty input lists and no
// database, command context, user input or view; every other operation
// answers nothing. Tests override what they use.
#include "KrDocumentManager.h"

class CKrDocumentStub : public CKrDocument
{
public:
    CKrString GetFileName() const override { return m_fileName; }
    OdDbDatabasePtr GetDatabase() const override { return {}; }
    // Both lists are handed out by reference, so what a caller appends or removes stays for the
    // next call.
    QList<CKrCommandExpressionPtr>& GetInputList1() override { return m_input1; }
    QList<CKrCommandExpressionPtr>& GetInputList2() override { return m_input2; }
    CKrCommandContext* GetCommandContext() const override { return nullptr; }
    CKrUserIO* GetUserIO() const override { return nullptr; }
    CKrInputPointManager* GetInputPointManager() const override { return nullptr; }
    CHvtWrapper* GetHvtWrapper() const override { return nullptr; }
    bool IsScriptRunning() const override { return false; }
    CKrExpressionParser* GetCurrentExpressionParser() const override { return nullptr; }
    bool IsOpen() const override { return m_live; }
    // Ends the document's open state for good: nothing here sets m_live back to true, though a
    // test may.
    void ResetState() override { m_live = false; }
    void PushModelessFlag(bool) override {}
    void PopModelessFlag() override {}
    void SetModelessOperation(bool) override {}
    // Stays true even after PushModelessFlag, which records nothing.
    bool IsModelessStackEmpty() const override { return true; }
    bool IsModelessOperation() const override { return false; }
    QWidget* GetViewWidget() override { return nullptr; }
    QWidget* FindViewWidget() const override { return nullptr; }
    bool IsInsideActiveView(const QPoint&) const override { return false; }
    CKrEditorTracker* GetEditorTrackerObject() const override { return nullptr; }
    void SetEditorTrackerObject(CKrEditorTracker*) override {}

    CKrString m_fileName;
    QList<CKrCommandExpressionPtr> m_input1;
    QList<CKrCommandExpressionPtr> m_input2;
    bool m_live = true;
};
