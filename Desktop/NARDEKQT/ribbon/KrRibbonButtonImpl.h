#pragma once
// The push buttons of the ribbon: one base for the look, the ribbon sizing
// and the stored control id, command macro and help text; a button of a
// row that runs its command (kind 14); the same look in the customization
// editor's preview, where a click does nothing; and a button bound to a
// command definition (kind 5).
#include "KrRibbonWidget.h"
#include "QtnRibbonPage.h"

class CKrUIRibbonCommandButton;

// The base (never made alone: its click is the classes' own).
class CKrRibbonButtonBaseImpl : public Qtitan::RibbonButton
{
    Q_OBJECT
public:
    explicit CKrRibbonButtonBaseImpl(QWidget* parent);

    virtual void SetControlId(const CKrString& id) { m_controlId = id; }
    virtual CKrString GetControlId() const { return m_controlId; }
    // The base's own style: 1 text under the icon, 3 text beside it, each
    // with its icon size (big, small); 2 and 4 change only the icon size
    // (big, small); any other value the small icon size.
    virtual void SetButtonStyle(int style);
    virtual int GetButtonStyle() const { return m_buttonStyle; }
    virtual void SetIconSize(const QSize& size) { QAbstractButton::setIconSize(size); }

    QString GetCommand() const { return m_command; }
    void SetCommand(const QString& command) { m_command = command; }
    QString GetHelpText() const { return m_helpText; }
    // Also the tool tip and the status tip.
    void SetHelpText(const QString& text);

    // Fitted to the ribbon's rows: a large button spans them, a small one
    // is one row high.
    QSize sizeHint() const override;

    // The ribbon bar's rows (as the kit lays them out when there is no
    // main window's bar).
    static int RibbonRowItemCount();
    static int RibbonRowItemHeight();

public slots:
    virtual void OnClick() = 0;

protected:
    // Applies a style of the mapping; tool-button style unchanged for
    // keepStyle.
    void ApplyStyle(int style, bool iconOnlyForTwoAndFour);

private:
    int m_buttonStyle = 0;
    CKrString m_controlId;
    QString m_command;
    QString m_helpText;
};

// The faces' own style operations, kept apart from the base's (a command
// button has both faces, each with its own stored style).
class CKrRibbonButtonFace : public CKrRibbonButton
{
public:
    int GetButtonStyle() const final { return GetFaceButtonStyle(); }
    void SetButtonStyle(int style) final { SetFaceButtonStyle(style); }

protected:
    virtual int GetFaceButtonStyle() const = 0;
    virtual void SetFaceButtonStyle(int style) = 0;
};

class CKrRibbonCommandButtonFace : public CKrRibbonCommandButton
{
public:
    int GetButtonStyle() const final { return GetCommandButtonStyle(); }
    void SetButtonStyle(int style) final { SetCommandButtonStyle(style); }

protected:
    virtual int GetCommandButtonStyle() const = 0;
    virtual void SetCommandButtonStyle(int style) = 0;
};

class CKrRibbonButtonImpl : public CKrRibbonWidget<CKrRibbonButtonBaseImpl, CKrRibbonButtonFace, CKrRibbonItem::kButton>
{
    Q_OBJECT
public:
    explicit CKrRibbonButtonImpl(QWidget* parent = nullptr);

    void SetId(const CKrString& id) override;
    CKrRibbonClickHandler* GetClickHandler() override { return &m_clickHandler; }
    void SetClickHandler(const CKrRibbonClickHandler& handler) override { m_clickHandler = handler; }
    CKrString GetText() const override { return CKrString(text()); }
    void SetText(const CKrString& text) override { setText(text); }
    CKrString GetToolTip() const override { return CKrString(toolTip()); }
    void SetToolTip(const CKrString& tip) override { setToolTip(tip); }
    QIcon GetIcon() const override { return icon(); }
    void SetIcon(const QIcon& icon) override { setIcon(icon); }

signals:
    void executeCommand(QString strCommand);

public slots:
    void OnClick() override;

protected:
    int GetFaceButtonStyle() const override { return m_faceStyle; }
    void SetFaceButtonStyle(int style) override;
    // The click of a plain button (the command buttons report a second
    // event after it); true when a click handler took it.
    bool ButtonClick();
    const CKrRibbonClickHandler& ClickHandler() const { return m_clickHandler; }

private:
    CKrRibbonClickHandler m_clickHandler;
    int m_faceStyle = 0;
};

// What a preview widget keeps of the definition item it shows.
class CKrRibbonPreviewItem
{
public:
    virtual ~CKrRibbonPreviewItem() = default;
    CKrString GetUID() const { return m_uid; }
    void SetUID(const CKrString& uid) { m_uid = uid; }

private:
    CKrString m_uid;
};

class CKrRibbonButtonPreviewImpl : public CKrRibbonButtonBaseImpl, public CKrRibbonPreviewItem
{
    Q_OBJECT
public:
    explicit CKrRibbonButtonPreviewImpl(QWidget* parent = nullptr);

public slots:
    void OnClick() override {}
};

class CKrRibbonCommandButtonImpl : public CKrRibbonButtonImpl, public CKrRibbonCommandButtonFace
{
    Q_OBJECT
public:
    explicit CKrRibbonCommandButtonImpl(QWidget* parent = nullptr, CKrUIRibbonCommandButton* item = nullptr);

    // The item operations of both faces.
    CKrString GetId() const override { return CKrRibbonButtonImpl::GetId(); }
    void SetId(const CKrString& id) override { CKrRibbonButtonImpl::SetId(id); }
    bool IsVisible() const override { return CKrRibbonButtonImpl::IsVisible(); }
    void SetVisible(bool visible) override { CKrRibbonButtonImpl::SetVisible(visible); }
    bool IsEnabled() const override { return CKrRibbonButtonImpl::IsEnabled(); }
    void SetEnabled(bool enabled) override { CKrRibbonButtonImpl::SetEnabled(enabled); }
    int GetKind() const override { return kCommandButton; }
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
    QIcon GetIcon() const override { return CKrRibbonButtonImpl::GetIcon(); }
    void SetIcon(const QIcon& icon) override { CKrRibbonButtonImpl::SetIcon(icon); }
    CKrUIItemDefinition* GetDefinition() const override { return m_definition; }
    void SetDefinition(CKrUIItemDefinition* definition) override;

public slots:
    void OnClick() override;

protected:
    int GetCommandButtonStyle() const override { return m_commandStyle; }
    void SetCommandButtonStyle(int style) override;

private:
    // Keeps the definition; one that the model deletes is forgotten (the
    // button's command text stays, the default action runs nothing).
    void KeepDefinition(CKrUIItemDefinition* definition);
    // The default action that carries a definition without command.
    void BindDefinitionAction(CKrUIItemDefinition* definition);

    int m_commandStyle = 0;
    CKrUIItemDefinition* m_definition = nullptr;
    QMetaObject::Connection m_definitionGone;
};
