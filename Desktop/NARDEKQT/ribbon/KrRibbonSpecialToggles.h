#pragma once
// Toggles that mirror one particular state of the program and change it on
// a click: the group-selection mode, the visibility of a palette, a 3D mouse
// mode, entity snapping to underlays, the block visibility mode, the
// reference manager palette and the document tabs.
#include "KrRibbonModule.h"
#include "KrRibbonToggleButtonImpl.h"
#include "OdEditor.h"
#include "OdSmartPtr.h"
#include <QString>
#include <map>

// The common shape of the toggles bound to the drawing here: a style, no
// focus, the check state from the mirrored state when a document with a
// database is active, refreshed when their variable changes.
class CKrRibbonStateToggleButton : public CKrRibbonToggleButtonUIControl
{
    Q_OBJECT
public:
    CKrRibbonStateToggleButton(QWidget* parent, const char* variable);
    void sysVarChanged(OdDbDatabase* database, const OdString& name) override;

protected:
    // Text, help text (tool tip, status tip, stored help) and icon of the
    // kernel icon set, translated in the class's context.
    void SetUp(const char* context, const char* text, const char* help, int icon, int iconSide, int style);
    // Label, command, help and icon of the definition of group "MAIN";
    // false without the group or the definition.
    bool BindMainDefinition(const QString& id);
    void showEvent(QShowEvent* event) override;
    QString m_variable;
};

class CKrGroupSelectionToggleButton : public CKrRibbonStateToggleButton
{
    Q_OBJECT
public:
    CKrGroupSelectionToggleButton(QWidget* parent, int style);
    void UpdateCheckState() override;

public slots:
    void OnClick() override;
};

class CKrRibbonDockWidgetToggleButtonImpl : public CKrRibbonStateToggleButton
{
    Q_OBJECT
public:
    CKrRibbonDockWidgetToggleButtonImpl(QWidget* parent, int palette, int style);
    void UpdateCheckState() override;
    void sysVarChanged(OdDbDatabase* database, const OdString& name) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    int GetPalette() const { return m_palette; }
    const QString& GetDockWidgetName() const { return m_dockName; }

private:
    void ReadState();
    int m_palette;
    QString m_commandId;
    QString m_dockName;
};

class CKrRibbon3DMouseToggleButtonImpl : public CKrRibbonStateToggleButton
{
    Q_OBJECT
public:
    CKrRibbon3DMouseToggleButtonImpl(QWidget* parent, int mode);
    void UpdateCheckState() override;
    int GetMask() const;
    static const char* DefinitionId(int mode);

public slots:
    void OnClick() override;

private:
    int m_mode;
};

// UOSNAP, DGNOSNAP or PDFOSNAP.
class CKrRibbonSnapModeToggleButton : public CKrRibbonStateToggleButton
{
    Q_OBJECT
public:
    CKrRibbonSnapModeToggleButton(QWidget* parent, const char* variable, const char* context, const char* text,
                                  const char* help);
    void UpdateCheckState() override;

public slots:
    void OnClick() override;
};

class CKrRibbonUnderlayEntitySnapModeToggleButtonImpl : public CKrRibbonSnapModeToggleButton
{
    Q_OBJECT
public:
    explicit CKrRibbonUnderlayEntitySnapModeToggleButtonImpl(QWidget* parent);
};

class CKrRibbonDGNUnderlayEntitySnapModeToggleButtonImpl : public CKrRibbonSnapModeToggleButton
{
    Q_OBJECT
public:
    explicit CKrRibbonDGNUnderlayEntitySnapModeToggleButtonImpl(QWidget* parent);
};

class CKrRibbonPDFUnderlayEntitySnapModeToggleButtonImpl : public CKrRibbonSnapModeToggleButton
{
    Q_OBJECT
public:
    explicit CKrRibbonPDFUnderlayEntitySnapModeToggleButtonImpl(QWidget* parent);
};

class CKrRibbonBVisibilityStateToggleButtonImpl : public CKrRibbonStateToggleButton
{
    Q_OBJECT
public:
    explicit CKrRibbonBVisibilityStateToggleButtonImpl(QWidget* parent);
    void UpdateCheckState() override;
    void UpdateInternal() override;

public slots:
    void OnClick() override;

private:
    void UpdateEnabled();
};

class CKrRibbonExternalRefManagerToggleButtonImpl : public CKrRibbonStateToggleButton
{
    Q_OBJECT
public:
    explicit CKrRibbonExternalRefManagerToggleButtonImpl(QWidget* parent);
    void UpdateCheckState() override;

public slots:
    void OnClick() override;
};

// The document-tabs toggle (mode 1): follows FILETABSTATE (and SDI) through
// its own editor reactor; its click is the plain toggle click.
class CKrRibbonDialogToggleButtonImpl : public CKrRibbonToggleButtonImpl
{
    Q_OBJECT
public:
    CKrRibbonDialogToggleButtonImpl(QWidget* parent, int mode);
    ~CKrRibbonDialogToggleButtonImpl() override;
    void UpdateCheckState() override {}
    void ReadState();

private:
    struct Reactor : OdEditorReactor
    {
        CKrRibbonDialogToggleButtonImpl* owner = nullptr;
        void sysVarChanged(OdDbDatabase* database, const OdString& name) override;
    };
    int m_mode;
    OdStaticRxObject<Reactor> m_reactor;
    OdEditorPtr m_editor;
};

// The makers of the toggles by class name, for the row-item factory.
void KrAddSpecialToggleClasses(std::map<QString, KrRibbonClassMaker>& makers);
