#pragma once
// The C API object: one for the application (no document) and one per
// document. It tells whether the LISP evaluation in progress has opened
// its undo record.
class CKrDocument;

class CHvtWrapper
{
public:
    explicit CHvtWrapper(CKrDocument* document = nullptr) : m_document(document) {}

    CKrDocument* GetDocument() const { return m_document; }
    void SetDocument(CKrDocument* document) { m_document = document; }

    // A LISP evaluation starts, or ends or is cancelled: both clear the
    // per-evaluation flag.
    void LispWillStart() { m_undoRecordStarted = false; }
    void LispEnded() { m_undoRecordStarted = false; }
    // The evaluation opens its undo record (once per evaluation).
    void StartUndoRecord() { m_undoRecordStarted = true; }
    bool IsUndoRecordStarted() const { return m_undoRecordStarted; }

private:
    CKrDocument* m_document;
    bool m_undoRecordStarted = false;
};
