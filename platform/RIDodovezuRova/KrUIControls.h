#pragma once
// The command library's ready-made controls that a few command definitions
// make in place of a plain action (undo and redo, the component and macro
// commands, the dimension features), and the group and table queries that
// the menus' state rules ask. The controls here are stand-ins: each is an
// action that shows its definition's name, runs the definition through its
// context when triggered, remembers what it was made for, and, when told
// to, disables itself while a command runs.
#include "KrDocumentManager.h"
#include "OdDbObject.h"

class OdDbTable;
struct KrCellRange;
#include <QWidgetAction>
#include <functional>
#include <memory>

class CKrDocument;
class CKrUIItemDefinition;
class OdDbObject;
class OdEdCommand;
class OdEdCommandContext;

// A control bound to the drawing. One that follows the drawing (made so,
// or told to disable itself while a command runs) registers as a reactor
// with the document manager, the editor (command and selection events),
// the active document's input context and the database it works on, and
// unregisters from each of them when it goes, so no notifier keeps a
// pointer to a deleted control. Events that concern it mark it invalid;
// one refresh (UpdateInternal) follows in a later turn of the event loop
// however many events came in one turn, and Update re-reads the value and
// marks it valid again.
class CKrUIControl : public CKrDocumentManagerReactor
{
public:
    // database: the one the control works on (null: the active document's);
    // followDrawing: register the reactors now.
    explicit CKrUIControl(OdDbDatabase* database = nullptr, bool followDrawing = false);
    virtual ~CKrUIControl();
    CKrUIControl(const CKrUIControl&) = delete;
    CKrUIControl& operator=(const CKrUIControl&) = delete;

    // --- document manager ---------------------------------------------------
    void DocumentActivated(CKrDocument* document) override;
    void DocumentToBeDeactivated(CKrDocument* document) override;
    void DocumentToBeDestroyed(CKrDocument* document) override;
    void DocumentDestroyed(CKrDocument* document, const CKrString& fileName) override;
    void DatabaseAttached(CKrDocument* document) override;
    void DatabaseDetached(CKrDocument* document) override;
    // --- database -------------------------------------------------------------
    virtual void objectModified(const OdDbDatabase* database, const OdDbObject* object);
    virtual void headerSysVarChanged(const OdDbDatabase* database, const OdString& name);
    // --- input context ----------------------------------------------------------
    virtual void BeginQuiescentState(CKrDocument* document);
    virtual void EndQuiescentState(CKrDocument* document);
    // --- command stack ----------------------------------------------------------
    virtual void commandWillStart(OdEdCommand* command, OdEdCommandContext* context);
    virtual void commandEnded(OdEdCommand* command, OdEdCommandContext* context);
    virtual void commandCancelled(OdEdCommand* command, OdEdCommandContext* context);
    virtual void commandFailed(OdEdCommand* command, OdEdCommandContext* context);
    // --- editor and selection -----------------------------------------------------
    virtual void docFrameMovedOrResized(OdUInt64 windowId, bool moved);
    // A system variable changed (the editor's event; the base does nothing).
    virtual void sysVarChanged(OdDbDatabase* /*database*/, const OdString& /*name*/) {}
    // A modeless operation ended (the editor's event; the base does nothing).
    virtual void modelessOperationEnded(const OdString& /*contextText*/) {}
    virtual void OnSelectionEnded();

    // The ids of the selection the control works on (the active document's
    // pickfirst set).
    virtual OdArray<OdDbObjectId> GetIdArray() const;
    // The database the control works on: the one it was given, else the
    // active document's; null without either.
    virtual OdDbDatabase* GetKrDatabase() const;
    virtual void SetEnabled(bool enabled);
    // The control's widget or action; null for a control without one.
    virtual QObject* GetQObject() const { return nullptr; }
    // Re-reads the value and marks the control valid (the base only marks).
    virtual void Update() { SetValid(true); }
    // Marks the control invalid; a refresh (UpdateInternal) is posted once.
    virtual void Invalidate();
    // The refresh after an invalidation (the base: Update).
    virtual void UpdateInternal() { Update(); }
    // The user changed the control's value.
    virtual void ValueModified() {}

    bool IsValid() const { return m_valid; }
    void SetDatabase(OdDbDatabase* database);
    // Whether the control disables itself while a command runs; turning it
    // on registers the control's reactors.
    void SetDisabledOnCommand(bool on);
    bool IsDisabledOnCommand() const { return m_disabledOnCommand; }
    // A command started (true) or ended in the active drawing: disables the
    // control while it runs when told to.
    virtual void OnCommandRunning(bool running);

    // Registers the reactors (nothing when they are); they are taken back
    // when the control goes.
    void RegisterReactors();
    bool IsRegistered() const { return m_registered; }

protected:
    // Update marks the control valid; the pending refresh is over.
    void SetValid(bool valid) { m_valid = valid; }
    bool IsUpdatePending() const { return m_updatePending != 0; }
    void SetUpdatePending(bool pending) { m_updatePending = pending ? 1 : 0; }
    // Runs the posted refresh: UpdateInternal when one is still pending.
    void RunPendingUpdate();

private:
    class Relay;
    void UnregisterReactors();
    void AttachDatabase(OdDbDatabase* database);
    void AttachInput(CKrDocument* document);

    bool m_disabledOnCommand = false;
    bool m_valid = false;
    bool m_registered = false;
    bool m_posted = false;
    OdUInt8 m_updatePending = 0;
    OdDbDatabase* m_givenDatabase = nullptr;
    OdDbDatabase* m_watchedDatabase = nullptr;
    CKrDocument* m_inputDocument = nullptr;
    Relay* m_relay = nullptr;
    // The document manager it joined.
    CKrDocumentManager* m_documents = nullptr;
    // Lives as long as the control: a refresh posted for a control that
    // has gone finds it expired.
    std::shared_ptr<CKrUIControl*> m_alive;
};

class CKrControlAction : public QWidgetAction, public CKrUIControl
{
    Q_OBJECT
public:
    // The control of the definition, for the kind of command it stands for.
    CKrControlAction(QWidget* parent, CKrUIItemDefinition* definition, int kind);
    CKrUIItemDefinition* GetDefinition() const { return m_definition; }
    int GetKind() const { return m_kind; }
    void OnCommandRunning(bool running) override;
    QObject* GetQObject() const override { return const_cast<CKrControlAction*>(this); }

private slots:
    void Run();

private:
    CKrUIItemDefinition* m_definition;
    int m_kind;
};

class CKrUndoRedoControl : public CKrControlAction
{
public:
    CKrUndoRedoControl(QWidget* parent, CKrUIItemDefinition* definition, bool redo)
        : CKrControlAction(parent, definition, redo ? 1 : 0)
    {
    }
    bool IsRedo() const { return GetKind() == 1; }
    // Prepares the control for the tool matrix, whose rows show it through
    // their own tool buttons: it remembers that it serves the matrix.
    void MatrixToolbarWidgetInit() { m_inMatrix = true; }
    bool IsMatrixToolbarWidget() const { return m_inMatrix; }

private:
    bool m_inMatrix = false;
};

class CKrComponentControl : public CKrControlAction
{
public:
    enum Action
    {
        kEditComponent,
        kAddElements,
        kRemoveElements,
        kEditBasePoint,
        kSaveComponent,
        kCloseComponent,
        kVisibilityStates,
        kVisibilitySelect,
        kHide,
        kShow,
        kVisibilityMode,
    };
    CKrComponentControl(QWidget* parent, CKrUIItemDefinition* definition, Action action)
        : CKrControlAction(parent, definition, action)
    {
    }
};

class CKrComponentMacroControl : public CKrControlAction
{
public:
    enum Action
    {
        kRecord,
        kStop,
        kRun,
        kLaunchEditor,
        kDelete,
    };
    CKrComponentMacroControl(QWidget* parent, CKrUIItemDefinition* definition, Action action)
        : CKrControlAction(parent, definition, action)
    {
    }
    // Asks the user for the name of the macro to record; empty when the
    // user cancels. Tests set their own asker (an empty one restores the
    // dialog).
    static CKrString GetMacroName();
    static void SetMacroNameAsker(std::function<CKrString()> asker);
};

class CKrQdDimensionFeaturesControl : public CKrControlAction
{
public:
    enum Action
    {
        kAutoArrange,
        kAutoDimension,
    };
    CKrQdDimensionFeaturesControl(QWidget* parent, CKrUIItemDefinition* definition, Action action)
        : CKrControlAction(parent, definition, action)
    {
    }
};

// Groups of objects: whether the selection of the document can be grouped
// and whether it holds a group that can be taken apart. The answers come
// from the registered handler; without one both are false.
class CKrGroupHandler
{
public:
    virtual ~CKrGroupHandler() = default;
    virtual bool CanGroup(CKrDocument* document) const = 0;
    virtual bool CanUngroup(CKrDocument* document) const = 0;

    static bool canGroup(CKrDocument* document);
    static bool canUngroup(CKrDocument* document);
    // Registers the handler (not owned); null removes it.
    static void Register(CKrGroupHandler* handler);
};

// Table queries of the menus: whether a table shows the sheet-list entries
// over the cell range, and whether it has a data link in the range (every
// bound -1: the whole table). The answers come from the registered
// utilities; without them both are false.
class CKrTableUtils
{
public:
    virtual ~CKrTableUtils() = default;
    virtual bool SheetListTableMenuVisible(const OdDbObjectId& table, int firstRow, int firstColumn, int lastRow,
                                           int lastColumn) const = 0;
    virtual bool TableHasDataLink(const OdDbObjectId& table, int firstRow, int firstColumn, int lastRow,
                                  int lastColumn) const = 0;

    static bool IsSheetListTableMenuVisible(const OdDbObjectId& table, int firstRow, int firstColumn, int lastRow,
                                            int lastColumn);
    static bool HasDataLink(const OdDbObjectId& table, int firstRow, int firstColumn, int lastRow, int lastColumn);
    static void Register(CKrTableUtils* utils);
    // The data type of the table's cells in the block: type and varies are
    // left as they are when no cell is inside the table, else type is the
    // first cell's type and varies tells whether another cell differs.
    static void GetTableCellDatatype(const OdDbTable* table, const KrCellRange& cells, int& type, bool& varies);
    // The lock state of the cells (OdDbTable::CellState bits) the same way.
    static int GetCellState(const OdDbTable* table, const KrCellRange& cells, bool& varies);
    // Whether the cells are one cell of the table (the stand-in's tables
    // merge no cells): a valid range inside the table, one row by one column.
    static bool IsSingleCell(const OdDbTable* table, const KrCellRange& cells);
    // Whether tables offer their data and formula tools (the ribbon's
    // panels "ID_PanelTableData" and "ID_PanelTableFormula"): the feature
    // is off in this program, so those panels are left out.
    static bool IsExcelFormulationFeatureEnabled() { return false; }
};
