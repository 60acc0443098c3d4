/*
 * Gives ribbon controls a working active document and keeps what they send through the services in
 * plain vectors. PropertyScope joins the parts: it installs its services and editor, creates the
 * database, then adds the lines and selects them. A control reaches the document through the
 * services' document manager, and the case afterwards reads the vectors in PropertyServices and
 * EditorLog. The services and the editor are process-wide, so nested scopes have to end in reverse
 * order for the earlier ones to come back.
 */
#pragma once
// A drawing with selected lines for the cases of the ribbon's property
// controls: the active document with its database, pickfirst set and view
// widget, services that keep what the controls show and post, and an
// editor that logs the modeless operations with the open transactions.
#include "KrDocumentStub.h"
#include "KrRibbonTestSupport.h"
#include "KrViSelectionSet.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdEditor.h"
#include "OdResBuf.h"
#include "OdTestUndoMemory.h"
#include <QWidget>
#include <string>
#include <vector>

namespace KrRibbonPropertyTest {

class PropertyDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return db; }
    // Null until selection is assigned, which PropertyScope does once the database exists.
    CKrSelectionSet* GetSelectionSet() const override { return selection.get(); }
    QWidget* GetViewWidget() override { return &view; }
    QWidget* FindViewWidget() const override { return &view; }
    CKrInputPointManager* GetInputPointManager() const override { return points; }
    bool IsModelessOperation() const override { return modeless; }
    OdDbDatabasePtr db;
    CKrInputPointManager* points = nullptr;
    bool modeless = false;
    std::unique_ptr<CKrSelectionSetImplPrivate> selection;
    // Mutable because the const FindViewWidget hands out a non-const pointer. As a QWidget member
    // it needs a QApplication before a document is made.
    mutable QWidget view;
};

struct Alert
{
    QString text;
    QString title;
    unsigned flags;
};

class PropertyServices : public KrRibbonTest::Services
{
public:
    // Returns 1 at once instead of opening a dialog, so a case never waits for input.
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override
    {
        alerts.push_back({text, title, flags});
        return 1;
    }
    // Keeps the type codes only; the parser data and the values in the chain are dropped.
    void PostCommand(const CKrExpressionParserData*, const OdResBufPtr& chain) override { posted.push_back(Codes(chain)); }
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        sent.push_back(Codes(chain));
        return {};
    }
    OdResBufPtr ExecuteExpression(const CKrString& text, const CKrExpressionParserData*) override
    {
        expressions.push_back(text);
        return {};
    }
    // The type codes of a chain.
    static std::vector<int> Codes(const OdResBufPtr& chain)
    {
        std::vector<int> codes;
        // Follows next() to the null end: a chain of types 5005 and 5003 gives {5005, 5003}. A
        // null chain gives an empty vector, which the callers still push, so there is one entry
        // for each call.
        for (OdResBufPtr rb = chain; rb.get(); rb = rb->next())
            codes.push_back(rb->restype());
        return codes;
    }
    std::vector<Alert> alerts;
    std::vector<std::vector<int>> posted;
    std::vector<std::vector<int>> sent;
    std::vector<QString> expressions;
};

// What the editor heard, with the number of open transactions and the
// first line's line type scale at that moment.
class EditorLog : public OdEditorReactor
{
public:
    void modelessOperationWillStart(const OdString& text) override { Note("start " + std::string(QString(text).toUtf8())); }
    void modelessOperationEnded(const OdString& text) override { Note("end " + std::string(QString(text).toUtf8())); }
    void Note(const std::string& what)
    {
        events.push_back(what);
        // Pushed together with the event, so the same index in both vectors is the same moment. A
        // count of -1 means that no database was set, while 0 means no open transaction.
        transactions.push_back(db ? db->numActiveTransactions() : -1);
    }
    OdDbDatabase* db = nullptr;
    std::vector<std::string> events;
    std::vector<int> transactions;
};

// The ribbon's services with a document of lines (all selected), an undo
// history and a logging editor; given back at the end.
struct PropertyScope
{
    KrRibbonTest::UI ui;
    // Declared before the services and the document, which both keep the database alive, so the
    // host is destroyed after them.
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    PropertyServices services;
    // Read while the members are initialised, before the constructor body installs its own
    // services.
    CKrSystemServices* previousServices = GetKrSystemServices();
    std::shared_ptr<PropertyDocument> document = std::make_shared<PropertyDocument>();
    OdSmartPtr<OdEditorImpl> editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    OdEditorPtr previousEditor;
    OdStaticRxObject<EditorLog> log;
    OdSmartPtr<OdTestUndoMemory> undo = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    std::vector<OdDbObjectId> lines;

    explicit PropertyScope(int count = 2)
    {
        services.ui = &ui;
        services.host = &host;
        services.documents.document = document;
        SetKrSystemServices(&services);
        CKrUtils::SetDpiScale(1.0);
        previousEditor = odedSetEditor(editor);
        editor->addReactor(&log);
        document->db = host.createDatabase();
        document->db->setUndoController(undo.get());
        document->selection = std::make_unique<CKrSelectionSetImplPrivate>(document.get(), false, false);
        log.db = document->db.get();
        for (int i = 0; i < count; ++i)
            lines.push_back(AddLine());
        document->selection->SetIdArray(lines);
    }
    // The body runs before the members are destroyed, so the editor drops the log and the globals
    // stop pointing at members while all of them still exist.
    ~PropertyScope()
    {
        editor->removeReactor(&log);
        odedSetEditor(previousEditor);
        SetKrSystemServices(previousServices);
    }
    PropertyScope(const PropertyScope&) = delete;
    PropertyScope& operator=(const PropertyScope&) = delete;

    OdDbDatabase* db() const { return document->db.get(); }
    // Appends a line of length 10 along X to model space. It neither selects the line nor adds it
    // to lines; the constructor does both for its own.
    OdDbObjectId AddLine()
    {
        OdDbObjectPtr model = db()->getModelSpaceId().openObject(OdDb::kForWrite);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(OdGePoint3d(0, 0, 0));
        line->setEndPoint(OdGePoint3d(10, 0, 0));
        return OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
    }
    void Select(const std::vector<OdDbObjectId>& ids) { document->selection->SetIdArray(ids); }
    double Scale(const OdDbObjectId& id) const
    {
        return OdDbEntity::cast(id.openObject(OdDb::kForRead).get())->linetypeScale();
    }
    // Puts the entity on a new locked layer.
    void Lock(const OdDbObjectId& id)
    {
        auto layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        // The counter keeps the names apart: Locked1 for the first call, Locked2 for the second.
        layer->setName(OdString(QStringLiteral("Locked%1").arg(++m_layers)));
        layer->setIsLocked(true);
        // The record gets its id by joining the table, so this comes before the entity is moved to
        // the layer.
        const OdDbObjectId layerId =
            OdDbSymbolTable::cast(db()->getLayerTableId().openObject(OdDb::kForWrite).get())->add(layer.get());
        OdDbEntity::cast(id.openObject(OdDb::kForWrite).get())->setLayer(layerId);
    }

private:
    int m_layers = 0;
};
} // namespace KrRibbonPropertyTest
