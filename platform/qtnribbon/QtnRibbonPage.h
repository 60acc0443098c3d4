#pragma once
// The ribbon kit's pages and what they hold: a page (one tab of the ribbon)
// lays its groups out from left to right; a group stacks its controls from
// the top, paints its title under them and may show an option button in its
// lower right corner; a control carries one widget of the group.
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <vector>

class QAction;
class QHBoxLayout;
class QVBoxLayout;

namespace Qtitan {
class RibbonBar;
class RibbonGroup;

// One entry of a group: a widget with the action that stands for it.
class RibbonControl : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonControl(RibbonGroup* group = nullptr);
    RibbonGroup* parentGroup() const;
    QAction* defaultAction() const { return m_defaultAction; }
    void setDefaultAction(QAction* action) { m_defaultAction = action; }

private:
    QAction* m_defaultAction = nullptr;
};

// A control whose content is any widget, which it owns and sizes to.
class RibbonWidgetControl : public RibbonControl
{
    Q_OBJECT
public:
    // ignoreActionSettings: the content keeps its own text and icon
    // (the default action's are not given to it).
    RibbonWidgetControl(RibbonGroup* group, bool ignoreActionSettings);
    // The content (a content there before is deleted).
    void setContentWidget(QWidget* widget);
    QWidget* contentWidget() const { return m_content; }
    // Takes the content out without deleting it (a hidden widget without
    // parent); null without one.
    QWidget* takeContentWidget();
    bool ignoresActionSettings() const { return m_ignoreActionSettings; }

private:
    QHBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    bool m_ignoreActionSettings;
};

// A push button of the ribbon (a type of its own for casts and style
// decisions).
class RibbonButton : public QToolButton
{
    Q_OBJECT
public:
    explicit RibbonButton(QWidget* parent = nullptr);
};

class RibbonGroup : public QWidget
{
    Q_OBJECT
public:
    RibbonGroup(class RibbonPage* page, const QString& title);
    explicit RibbonGroup(QWidget* parent = nullptr);
    ~RibbonGroup() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // An invalid colour paints the title in the palette's text colour.
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color);
    // The icon a group shows for itself (kept for whoever shows the group
    // reduced to one button).
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon& icon) { m_icon = icon; }

    // Controls stack from the top in the order added; the group owns them.
    void addControl(RibbonControl* control);
    // Takes the control out (not deleted: it becomes a hidden widget
    // without parent).
    void removeControl(RibbonControl* control);
    // A new control around the widget, appended.
    RibbonControl* addWidget(QWidget* widget);
    RibbonControl* controlByIndex(int index) const;
    // The control whose content (or which) is the widget.
    RibbonControl* controlByWidget(QWidget* widget) const;
    int controlCount() const { return int(m_controls.size()); }

    // The small button in the lower right corner; pressing it triggers the
    // option action.
    void setOptionButtonVisible(bool visible);
    bool isOptionButtonVisible() const { return m_optionVisible; }
    QAction* optionButtonAction() const { return m_optionAction; }
    QToolButton* optionButton() const { return m_optionButton; }

    // Height of the title strip under the controls.
    int titleHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void titleChanged(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void init();
    void placeOptionButton();

    QString m_title;
    QColor m_titleColor;
    QIcon m_icon;
    QVBoxLayout* m_layout = nullptr;
    std::vector<RibbonControl*> m_controls;
    QAction* m_optionAction = nullptr;
    QToolButton* m_optionButton = nullptr;
    bool m_optionVisible = false;
};

class RibbonPage : public QWidget
{
    Q_OBJECT
public:
    // Context colours of contextual pages (the strip over their tabs).
    enum ContextColor
    {
        ContextColorNone = 0,
        ContextColorGreen,
        ContextColorBlue,
        ContextColorRed,
        ContextColorYellow,
        ContextColorCyan,
        ContextColorPurple,
        ContextColorOrange,
        ContextColorGold,
    };
    // A page of the bar (added by the caller), or of none yet.
    explicit RibbonPage(RibbonBar* bar = nullptr, const QString& title = QString());
    ~RibbonPage() override;

    RibbonBar* ribbonBar() const;
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    void setContextColor(int color);
    int contextColor() const { return m_contextColor; }
    // The colour of a context colour value (invalid for none).
    static QColor contextColorValue(int color);

    RibbonGroup* addGroup(const QString& title);
    void addGroup(RibbonGroup* group);
    // An index below 0 or past the end appends.
    void insertGroup(int index, RibbonGroup* group);
    // Removes and deletes the group.
    void removeGroup(RibbonGroup* group);
    void removeGroup(int index);
    // Takes the group out without deleting it (a hidden widget without
    // parent).
    void detachGroup(RibbonGroup* group);
    RibbonGroup* getGroup(int index) const;
    int groupCount() const;
    int groupIndex(const RibbonGroup* group) const;

    // Whether the page has a tab on its bar: hiding a page hides its tab
    // (the page widget itself is shown by the bar while it is current).
    // Outside a bar it also shows or hides the widget.
    void setVisible(bool visible) override;
    bool isPageVisible() const { return m_pageVisible; }

signals:
    void titleChanged(const QString& title);
    void pageStateChanged();

protected:
    bool event(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    friend class RibbonBar;
    friend class RibbonPagePopup;
    // The widget's own visibility, for the bar.
    void showPage(bool show);

    QString m_title;
    int m_contextColor = ContextColorNone;
    bool m_pageVisible = true;
    QHBoxLayout* m_layout;
    std::vector<RibbonGroup*> m_groups;
};
} // namespace Qtitan
