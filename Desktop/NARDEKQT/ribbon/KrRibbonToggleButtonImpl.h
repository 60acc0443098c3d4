#pragma once
// Ribbon toggle buttons: a checkable ribbon button whose checked state
// mirrors a state of the program and whose click changes it. The plain
// toggle (kind 15), the toggle bound to the drawing (refreshed once per
// turn after the drawing's events), the toggle of a boolean system
// variable and the view navigator's toggle.
#include "KrRibbonButtonImpl.h"
#include "KrUIControls.h"

class CKrUIItemDefinition;

class CKrRibbonToggleButtonBaseImpl : public CKrRibbonButtonImpl
{
    Q_OBJECT
public:
    explicit CKrRibbonToggleButtonBaseImpl(QWidget* parent = nullptr);
    virtual void UpdateCheckState() = 0;

public slots:
    void OnClick() override;
};

class CKrRibbonToggleButtonImpl : public CKrRibbonToggleButtonBaseImpl, public CKrRibbonToggleButton
{
    Q_OBJECT
public:
    explicit CKrRibbonToggleButtonImpl(QWidget* parent = nullptr);

    // The item operations of the toggle face.
    CKrString GetId() const override { return CKrRibbonButtonImpl::GetId(); }
    void SetId(const CKrString& id) override { CKrRibbonButtonImpl::SetId(id); }
    bool IsVisible() const override { return CKrRibbonButtonImpl::IsVisible(); }
    void SetVisible(bool visible) override { CKrRibbonButtonImpl::SetVisible(visible); }
    bool IsEnabled() const override { return CKrRibbonButtonImpl::IsEnabled(); }
    void SetEnabled(bool enabled) override { CKrRibbonButtonImpl::SetEnabled(enabled); }
    int GetKind() const override { return kToggleButton; }
    CKrRibbonClickHandler* GetClickHandler() override { return CKrRibbonButtonImpl::GetClickHandler(); }
    void SetClickHandler(const CKrRibbonClickHandler& handler) override
    {
        CKrRibbonButtonImpl::SetClickHandler(handler);
    }
    void ApplyRibbonStyle() override {}
    CKrString GetText() const override { return CKrRibbonButtonImpl::GetText(); }
    void SetText(const CKrString& text) override { CKrRibbonButtonImpl::SetText(text); }
    CKrString GetToolTip() const override { return CKrRibbonButtonImpl::GetToolTip(); }
    void SetToolTip(const CKrString& tip) override { CKrRibbonButtonImpl::SetToolTip(tip); }

    void SetControlId(const CKrString& id) override;
    void UpdateCheckState() override;
    // Label, command, help text and icon of the definition (large for
    // button styles 1 and 2, small otherwise); null changes nothing.
    void BindDefinition(CKrUIItemDefinition* definition);

public slots:
    void OnClick() override;

protected:
    void showEvent(QShowEvent* event) override;
};

// A toggle bound to the drawing: the drawing's events invalidate it and one
// refresh follows in a later turn.
class CKrRibbonToggleButtonUIControl : public CKrRibbonToggleButtonImpl, public CKrUIControl
{
    Q_OBJECT
public:
    explicit CKrRibbonToggleButtonUIControl(QWidget* parent = nullptr);
    QObject* GetQObject() const override { return const_cast<CKrRibbonToggleButtonUIControl*>(this); }
    void Invalidate() override;
    void Update() override {}
    // The common refresh: UpdateCheckState unless signals are blocked.
    void UpdateInternal() override;
    void SetEnabled(bool enabled) override { CKrRibbonToggleButtonImpl::SetEnabled(enabled); }

public slots:
    void DoUpdateInternal();
};

// A toggle of a boolean system variable (or of a state variable, down at
// 1): clicking runs the command of the new state, and the variable's
// changes bring the check state in line.
class CKrSysVarRibbonToggleButton : public CKrRibbonToggleButtonUIControl
{
    Q_OBJECT
public:
    CKrSysVarRibbonToggleButton(QWidget* parent, const OdString& variable, const CKrString& checkedCommand,
                                const CKrString& uncheckedCommand);
    void UpdateCheckState() override;
    virtual void UpdateFromDatabase(OdDbDatabase* database);
    void DocumentActivated(CKrDocument* document) override;
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;
    void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;

    const OdString& GetVariable() const { return m_variable; }

public slots:
    void OnClick() override;

private:
    OdString m_variable;
    CKrString m_checkedCommand;
    CKrString m_uncheckedCommand;
};

// The view navigator's toggle: enabled while the application says the
// active view has a navigator, checked by NAVVCUBEDISPLAY.
class CKrViewNavigatorRibbonToggleButton : public CKrSysVarRibbonToggleButton
{
    Q_OBJECT
public:
    CKrViewNavigatorRibbonToggleButton(QWidget* parent, const CKrString& checkedCommand,
                                       const CKrString& uncheckedCommand);
    ~CKrViewNavigatorRibbonToggleButton() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void UpdateFromDatabase(OdDbDatabase* database) override;
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;
    void docFrameMovedOrResized(OdUInt64 windowId, bool moved) override;

private:
    // UpdateFromDatabase at a callback's boundary: a failure disables the
    // button and goes to the system log.
    void Refresh(OdDbDatabase* database) noexcept;
};

// Whether the drawing kit's variable dictionary knows the name; false when
// the registry, the dictionary or the name is missing, or when the entry
// under "ODDB_SYSVARDICT" is no dictionary (logged).
bool KrRibbonSysVarExists(const OdString& name) noexcept;
