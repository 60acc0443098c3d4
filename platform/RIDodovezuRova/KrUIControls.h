#pragma once
// The command library's ready-made controls that a few command definitions
// make in place of a plain action (undo and redo, the component and macro
// commands, the dimension features), and the group and table queries that
// the menus' state rules ask. The controls here are stand-ins: each is an
// action that shows its definition's name, runs the definition through its
// context when triggered, remembers what it was made for, and, when told
// to, disables itself while a command runs.
#include "KrDocumentManager.h"
#include <QWidgetAction>

class CKrDocument;
class CKrUIItemDefinition;
class OdDbObjectId;

// A control that follows the command stack and, as a document-manager
// reactor, the documents; the document notifications do nothing unless
// the control overrides them and registers itself with the manager.
class CKrUIControl : public CKrDocumentManagerReactor
{
public:
    virtual ~CKrUIControl() = default;
    // Whether the control disables itself while a command runs.
    void SetDisabledOnCommand(bool on) { m_disabledOnCommand = on; }
    bool IsDisabledOnCommand() const { return m_disabledOnCommand; }
    // A command started (true) or ended in the active drawing.
    virtual void OnCommandRunning(bool running) = 0;

private:
    bool m_disabledOnCommand = false;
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
    // Whether tables offer their data and formula tools (the ribbon's
    // panels "ID_PanelTableData" and "ID_PanelTableFormula"): off.
    // TODO(ribbon): the table controls switch the feature on.
    static bool IsExcelFormulationFeatureEnabled() { return false; }
};
