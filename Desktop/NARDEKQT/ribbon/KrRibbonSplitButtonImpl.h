#pragma once
// Ribbon split buttons: a tool button with a drop-down menu of entries. The
// main part shows the current entry (its icon, and its text unless the
// button keeps its own) and runs it; choosing an entry in the menu makes it
// current and runs it. The live button, an inert look-alike for the
// customization editor's preview, the menu, and the entries made through
// the item interfaces.
#include "KrRibbonButtonImpl.h"
#include "KrRibbonWidget.h"
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolButton>

class CKrUIRibbonCommandButton;
class CKrUIRibbonRowItem;

class CKrRibbonSplitButtonMenuImpl : public QMenu
{
    Q_OBJECT
public:
    explicit CKrRibbonSplitButtonMenuImpl(QWidget* parent = nullptr);
    int GetListStyle() const { return m_listStyle; }
    void SetListStyle(int style) { m_listStyle = style; }
    void SetIconSize(const QSize& size)
    {
        m_iconWidth = size.width();
        m_iconHeight = size.height();
    }
    QSize GetIconSize() const { return QSize(m_iconWidth, m_iconHeight); }
    QSize sizeHint() const override;

private:
    int m_listStyle = 2;
    int m_iconWidth = 16;
    int m_iconHeight = 16;
};

// An entry made through the item interfaces (kind 24): a QAction.
class CKrRibbonSplitButtonItemImpl : public QAction, public CKrRibbonSplitButtonItem
{
    Q_OBJECT
public:
    explicit CKrRibbonSplitButtonItemImpl(QObject* parent = nullptr);

    CKrString GetId() const override { return CKrString(objectName()); }
    void SetId(const CKrString& id) override { setObjectName(id); }
    bool IsVisible() const override { return isVisible(); }
    void SetVisible(bool visible) override { setVisible(visible); }
    bool IsEnabled() const override { return isEnabled(); }
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    int GetKind() const override { return kSplitButtonItem; }
    CKrRibbonClickHandler* GetClickHandler() override { return nullptr; }
    void SetClickHandler(const CKrRibbonClickHandler&) override {}
    void ApplyRibbonStyle() override {}
    CKrString GetText() const override { return CKrString(text()); }
    void SetText(const CKrString& text) override { setText(text); }
    CKrString GetToolTip() const override { return CKrString(toolTip()); }
    void SetToolTip(const CKrString& tip) override { setToolTip(tip); }
    QIcon GetIcon() const override { return icon(); }
    void SetIcon(const QIcon& icon) override { setIcon(icon); }
    bool IsSeparator() const override;
    void SetSeparator(bool separator) override;

private:
    int m_separator = 1;
};

class CKrRibbonSplitButtonBaseImpl : public QToolButton
{
    Q_OBJECT
public:
    explicit CKrRibbonSplitButtonBaseImpl(QWidget* parent = nullptr);
    ~CKrRibbonSplitButtonBaseImpl() override;

    virtual void AddItem(const QIcon& icon, const QString& text, const QString& command, const QString& toolTip);
    virtual void AddAction(QAction* action);
    virtual void UpdateToolTip();
    virtual QAction* CreateItem(CKrUIRibbonRowItem* item);
    virtual void ApplyValue(int /*value*/) {}

    // An entry of a definition's command-button child; nothing for a hidden
    // child or one without command definition.
    void AddDefinitionItem(CKrUIRibbonCommandButton* item);
    // A separator entry: in the menu only.
    void AddSeparator();

    int GetSplitButtonStyle() const { return m_buttonStyle; }
    void SetSplitButtonStyle(int style);
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    int GetListStyle() const { return m_listStyle; }
    void SetListStyle(int style);
    // Tool tip, status tip and the description.
    void SetHelpText(const QString& text);

    CKrRibbonSplitButtonMenuImpl* GetMenu() const { return m_menu; }
    const QList<QAction*>& GetActionList() const { return m_actions; }
    const QList<QString>& GetDescriptions() const { return m_descriptions; }
    int GetCurrentIndex() const { return m_currentIndex; }
    QString GetDescription() const { return m_description; }
    // Shows the action as the current entry.
    void SetCurrentAction(QAction* action);
    // The entry of the action list at the index.
    void SelectIndex(int index);

    QSize sizeHint() const override;

signals:
    void executeCommand(QString strCommand);

public slots:
    void setIconSize(const QSize& size);
    virtual void OnTriggered(QAction* action) = 0;
    virtual void OnClick() = 0;
    virtual void OnShow() {}

protected:
    // Appends the action to the action list with its description; the first
    // one becomes current.
    void AppendAction(QAction* action, const QString& description);
    // Inserts the non-separator action at the menu index (mapped to its
    // place in the action list) with its description.
    void InsertAction(int menuIndex, QAction* action, const QString& description);
    // Takes the action out of the menu and the action list; the current
    // entry stays the same action (or the one before when it goes).
    void TakeAction(QAction* action);
    void ApplyToolButtonStyle(int style);

private:
    CKrRibbonSplitButtonMenuImpl* m_menu;
    int m_currentIndex = 0;
    QList<QAction*> m_actions;
    int m_buttonStyle = 0;
    int m_type = 0;
    int m_listStyle = 2;
    QList<QString> m_descriptions;
    QString m_description;
    QCursor m_cursor;
};

class CKrRibbonSplitButtonImpl : public CKrRibbonSplitButtonBaseImpl, public CKrRibbonSplitButton
{
    Q_OBJECT
public:
    explicit CKrRibbonSplitButtonImpl(QWidget* parent = nullptr);

    CKrString GetId() const override { return CKrString(objectName()); }
    void SetId(const CKrString& id) override { setObjectName(id); }
    bool IsVisible() const override { return isVisible(); }
    void SetVisible(bool visible) override { setVisible(visible); }
    bool IsEnabled() const override { return isEnabled(); }
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    int GetKind() const override { return kSplitButton; }
    CKrRibbonClickHandler* GetClickHandler() override { return &m_clickHandler; }
    void SetClickHandler(const CKrRibbonClickHandler& handler) override { m_clickHandler = handler; }
    void ApplyRibbonStyle() override {}
    CKrString GetText() const override { return CKrString(text()); }
    void SetText(const CKrString& text) override { setText(text); }
    CKrString GetToolTip() const override { return CKrString(toolTip()); }
    void SetToolTip(const CKrString& tip) override { setToolTip(tip); }
    int GetListKind() const override { return 4; }
    void SetListKind(int) override {}
    int GetListShape() const override { return 2; }
    void SetListShape(int) override {}
    int GetButtonStyle() const override { return m_faceStyle; }
    void SetButtonStyle(int style) override;
    void AddSplitButtonItem(CKrRibbonSplitButtonItem* item) override;
    void InsertSplitButtonItem(int index, CKrRibbonSplitButtonItem* item) override;
    void RemoveSplitButtonItemAt(int index) override;
    void RemoveSplitButtonItem(CKrRibbonSplitButtonItem* item) override;
    int GetSplitButtonItemCount() const override;
    CKrRibbonSplitButtonItem* GetSplitButtonItemAt(int index) const override;
    CKrRibbonSplitButtonItem* GetCurrentSplitButtonItem() const override;
    void SetCurrentSplitButtonItem(CKrRibbonSplitButtonItem* item) override;

    QAction* CreateItem(CKrUIRibbonRowItem* item) override;

public slots:
    void OnTriggered(QAction* action) override;
    void OnClick() override;

protected:
    // Runs the action's command (its macro, or its definition's handler);
    // answers the command text for usage data.
    QString RunAction(QAction* action, bool allowHandler);

private:
    CKrRibbonClickHandler m_clickHandler;
    int m_faceStyle = 0;
};

class CKrRibbonSplitButtonPreviewImpl : public CKrRibbonSplitButtonBaseImpl, public CKrRibbonPreviewItem
{
    Q_OBJECT
public:
    explicit CKrRibbonSplitButtonPreviewImpl(QWidget* parent = nullptr);
    QAction* CreateItem(CKrUIRibbonRowItem* item) override;

public slots:
    void OnTriggered(QAction*) override {}
    void OnClick() override {}
};
