#pragma once
// Command buttons that need more than their command macro: enabled only in
// a certain editing state (component and pattern editing, sheets, tables,
// macros, windows, dimension features), or whose click does something else
// than posting the macro (contextual-tab commands, closing the selection
// tabs, table dialogs, macros). Each is a command button bound to the
// drawing, so the drawing's events make it recompute its enabled state.
#include "KrRibbonButtonImpl.h"
#include "KrUIControls.h"
#include "KrRibbonModule.h"
#include <QPointer>
#include <map>

class CKrUIRibbonCommandButton;

// What the controls here share: the command button and the bound control,
// invalidated when shown; UpdateInternal recomputes the enabled state.
class CKrRibbonCommandButtonControl : public CKrRibbonCommandButtonImpl, public CKrUIControl
{
    Q_OBJECT
public:
    CKrRibbonCommandButtonControl(QWidget* parent, CKrUIRibbonCommandButton* item);
    QObject* GetQObject() const override { return const_cast<CKrRibbonCommandButtonControl*>(this); }
    void Update() override {}
    void UpdateInternal() override {}
    void SetEnabled(bool enabled) override { CKrRibbonCommandButtonImpl::SetEnabled(enabled); }

public slots:
    void UpdateState() { Invalidate(); }

protected:
    void showEvent(QShowEvent* event) override;
};

// Component (in-place reference and block) editing: kinds 0-10 of the
// definition table.
class CKrRibbonComponentControl : public CKrRibbonCommandButtonControl
{
    Q_OBJECT
public:
    CKrRibbonComponentControl(QWidget* parent, CKrUIRibbonCommandButton* item, int kind);
    int GetKind() const override { return kCommandButton; }
    int GetOperation() const { return m_kind; }
    void UpdateInternal() override;
    void BeginQuiescentState(CKrDocument* document) override;
    void modelessOperationEnded(const OdString& contextText) override;

private:
    int m_kind;
};

class CKrRibbonPatternControl : public CKrRibbonCommandButtonControl
{
    Q_OBJECT
public:
    using CKrRibbonCommandButtonControl::CKrRibbonCommandButtonControl;
    void UpdateInternal() override;
};

class CKrRibbonSheetControl : public CKrRibbonCommandButtonControl
{
    Q_OBJECT
public:
    using CKrRibbonCommandButtonControl::CKrRibbonCommandButtonControl;
    void UpdateInternal() override;
};

class CKrRibbonWindowComponentControl : public CKrRibbonCommandButtonControl
{
    Q_OBJECT
public:
    using CKrRibbonCommandButtonControl::CKrRibbonCommandButtonControl;
    void UpdateInternal() override;
};

class CKrRibbonQdDimensionFeaturesControl : public CKrRibbonCommandButtonControl
{
    Q_OBJECT
public:
    CKrRibbonQdDimensionFeaturesControl(QWidget* parent, CKrUIRibbonCommandButton* item, int kind);
    void UpdateInternal() override;

private:
    int m_kind;
};

// The table tools of the in-place table editor (kinds 0-16).
class CKrRibbonTableCellsControl : public CKrRibbonCommandButtonControl
{
    Q_OBJECT
public:
    CKrRibbonTableCellsControl(QWidget* parent, CKrUIRibbonCommandButton* item, int kind);
    void UpdateInternal() override;

public slots:
    void OnClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool IsToolAvailable() const;
    int m_kind;
    QPointer<QObject> m_editorInterface;
};

// The macro panel's buttons over the installed macro host: run (0),
// delete (1), record (2), stop (3), editor (4).
class CKrRibbonVSTAComponentControl : public CKrRibbonCommandButtonControl
{
    Q_OBJECT
public:
    CKrRibbonVSTAComponentControl(QWidget* parent, CKrUIRibbonCommandButton* item, int kind);
    void UpdateInternal() override;

public slots:
    void OnClick() override;

private:
    void Run();
    int m_kind;
};

// The commands of the clip, layer and component selections' tabs: a fixed
// command (with its argument) posted so that the tracker ignores it.
class CKrRibbonContextualTabCommandButtonControl : public CKrRibbonCommandButtonControl
{
    Q_OBJECT
public:
    CKrRibbonContextualTabCommandButtonControl(QWidget* parent, CKrUIRibbonCommandButton* item);
    void UpdateInternal() override;

public slots:
    void OnClick() override;

private:
    CKrUIRibbonCommandButton* m_item;
};

// Closes the selection tabs, or breaks the running command.
class CKrRibbonTabCloseControl : public CKrRibbonCommandButtonControl
{
    Q_OBJECT
public:
    using CKrRibbonCommandButtonControl::CKrRibbonCommandButtonControl;

public slots:
    void OnClick() override;

protected:
    void showEvent(QShowEvent* event) override;
};

// The command posted by a contextual-tab control for a definition id
// (ignoring case): false for an id outside its table.
bool KrContextualTabCommand(const QString& definitionId, QString& command, QString& argument);

// The makers of the classes above by class name, for the row-item factory.
void KrAddCommandControlClasses(std::map<QString, KrRibbonClassMaker>& makers);

// The registry key whose child groups tell whether the macro editor can be
// opened ("HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft").
bool KrMacroEditorInstalled();
