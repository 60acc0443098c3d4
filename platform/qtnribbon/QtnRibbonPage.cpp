/*
 * Builds the content of ribbon tabs as nested widgets: a page holds groups, a group holds
 * controls, and a control may hold one content widget. Pages and groups each keep a vector beside
 * their Qt layout, in the same order and with a stretch as the last layout item, so a vector index
 * is also a layout index. Taking an entry out erases it from the vector before its parent changes,
 * and childEvent drops entries that were deleted or moved elsewhere. A page tells of changes that
 * concern its tab through signals, while its widget is shown separately through showPage.
 */
#include "QtnRibbonPage.h"
#include "QtnRibbonBar.h"
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace Qtitan {

RibbonControl::RibbonControl(RibbonGroup* group) : QWidget(group) {}

RibbonGroup* RibbonControl::parentGroup() const
{
    for (QWidget* parent = parentWidget(); parent; parent = parentWidget())
        if (auto* group = qobject_cast<RibbonGroup*>(parent))
            return group;
    return nullptr;
}

RibbonWidgetControl::RibbonWidgetControl(RibbonGroup* group, bool ignoreActionSettings)
    : RibbonControl(group), m_layout(new QHBoxLayout(this)), m_ignoreActionSettings(ignoreActionSettings)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void RibbonWidgetControl::setContentWidget(QWidget* widget)
{
    // Giving the current content again must stop here, or the code below would delete the widget
    // it is about to add.
    if (widget == m_content)
        return;
    // The QPointer reads as null when the content was deleted elsewhere, so it is never deleted
    // twice.
    if (m_content) {
        m_layout->removeWidget(m_content);
        delete m_content.data();
    }
    m_content = widget;
    if (widget) {
        m_layout->addWidget(widget);
        widget->show();
    }
}

QWidget* RibbonWidgetControl::takeContentWidget()
{
    QWidget* content = m_content;
    if (!content)
        return nullptr;
    m_layout->removeWidget(content);
    m_content = nullptr;
    // Hidden explicitly, so the widget stays out of sight without a parent until someone shows it.
    // The caller owns it from here on.
    content->hide();
    content->setParent(nullptr);
    return content;
}

RibbonButton::RibbonButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
}

// --- group ----------------------------------------------------------------------------------

RibbonGroup::RibbonGroup(RibbonPage* page, const QString& title) : QWidget(page), m_title(title)
{
    // init has to come first: addGroup shows the group, and resizeEvent needs the option button
    // that init makes.
    init();
    if (page)
        page->addGroup(this);
}

RibbonGroup::RibbonGroup(QWidget* parent) : QWidget(parent)
{
    init();
}

RibbonGroup::~RibbonGroup() = default;

void RibbonGroup::init()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    // This stretch stays the last layout item and pushes the controls to the top; addControl
    // inserts in front of it.
    m_layout->addStretch(1);
    m_optionAction = new QAction(this);
    m_optionAction->setObjectName(QStringLiteral("OptionButtonAction"));
    // A child of the group but not an item of its layout: placeOptionButton sets its geometry by
    // hand.
    m_optionButton = new QToolButton(this);
    m_optionButton->setObjectName(QStringLiteral("OptionButton"));
    m_optionButton->setAutoRaise(true);
    m_optionButton->setArrowType(Qt::DownArrow);
    m_optionButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Clicked, the button triggers the action (it does not take the
    // action's text or icon).
    connect(m_optionButton, &QToolButton::clicked, m_optionAction, &QAction::trigger);
    m_optionButton->hide();
    // Room for the title under the controls.
    m_layout->setContentsMargins(3, 2, 3, titleHeight() + 1);
}

// Font height plus 4: a font 16 pixels high gives a strip of 20 and a bottom margin of 21.
// Margins, option button, size hints and painting all take the strip's height from here, so they
// stay in step.
int RibbonGroup::titleHeight() const
{
    return fontMetrics().height() + 4;
}

void RibbonGroup::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    // The width in sizeHint depends on the title, so the layout around the group has to ask for it
    // again.
    updateGeometry();
    update();
    emit titleChanged(title);
}

void RibbonGroup::setTitleColor(const QColor& color)
{
    m_titleColor = color;
    update();
}

// Null and a control already in the list are ignored. A control that sat in another group leaves
// that group's list through its childEvent, when the layout here gives it a new parent.
void RibbonGroup::addControl(RibbonControl* control)
{
    if (!control || std::find(m_controls.begin(), m_controls.end(), control) != m_controls.end())
        return;
    // Before the closing stretch.
    m_layout->insertWidget(m_layout->count() - 1, control);
    m_controls.push_back(control);
    control->show();
    updateGeometry();
}

void RibbonGroup::removeControl(RibbonControl* control)
{
    const auto at = std::find(m_controls.begin(), m_controls.end(), control);
    if (at == m_controls.end())
        return;
    // Erased before the parent changes, so the childEvent that setParent sets off finds nothing
    // left to remove. The caller owns the control afterwards.
    m_controls.erase(at);
    m_layout->removeWidget(control);
    control->hide();
    control->setParent(nullptr);
    updateGeometry();
}

RibbonControl* RibbonGroup::addWidget(QWidget* widget)
{
    if (!widget)
        return nullptr;
    auto* control = new RibbonWidgetControl(this, true);
    control->setContentWidget(widget);
    addControl(control);
    return control;
}

RibbonControl* RibbonGroup::controlByIndex(int index) const
{
    return index >= 0 && index < controlCount() ? m_controls[size_t(index)] : nullptr;
}

// Matches the control itself or the direct content of a RibbonWidgetControl; a widget nested
// deeper inside the content is not found.
RibbonControl* RibbonGroup::controlByWidget(QWidget* widget) const
{
    for (RibbonControl* control : m_controls) {
        if (control == widget)
            return control;
        if (auto* holder = qobject_cast<RibbonWidgetControl*>(control); holder && holder->contentWidget() == widget)
            return control;
    }
    return nullptr;
}

void RibbonGroup::setOptionButtonVisible(bool visible)
{
    m_optionVisible = visible;
    m_optionButton->setVisible(visible);
    placeOptionButton();
}

void RibbonGroup::placeOptionButton()
{
    // With a strip of 20 the side is 16, so in a group of 100 by 90 the button sits at (82, 72), 2
    // pixels from the right and bottom edges. The side never falls below 8.
    const int side = qMax(titleHeight() - 4, 8);
    m_optionButton->setGeometry(width() - side - 2, height() - side - 2, side, side);
    m_optionButton->raise();
}

QSize RibbonGroup::sizeHint() const
{
    QSize size = QWidget::sizeHint();
    // A title 60 pixels wide with a strip of 20 asks for 72, or 92 with the option button, so the
    // button does not eat into the text.
    const int titleWidth = fontMetrics().horizontalAdvance(m_title) + 12 + (m_optionVisible ? titleHeight() : 0);
    size.setWidth(qMax(size.width(), titleWidth));
    return size;
}

QSize RibbonGroup::minimumSizeHint() const
{
    return QWidget::minimumSizeHint().expandedTo(QSize(titleHeight(), titleHeight()));
}

void RibbonGroup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOptionButton();
}

void RibbonGroup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The strip's height follows the font; without new margins the controls could run into a
    // taller title.
    if (event->type() == QEvent::FontChange)
        m_layout->setContentsMargins(3, 2, 3, titleHeight() + 1);
}

void RibbonGroup::childEvent(QChildEvent* event)
{
    // A control deleted by someone else leaves the list.
    if (event->removed()) {
        // A child removed by its own destructor is only a QObject by now, so it is compared by
        // address and neither cast nor called.
        QObject* child = event->child();
        m_controls.erase(std::remove_if(m_controls.begin(), m_controls.end(),
                                        [child](RibbonControl* control) { return control == child; }),
                         m_controls.end());
    }
    QWidget::childEvent(event);
}

void RibbonGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colors = palette();
    // The separator on the right.
    painter.setPen(colors.color(QPalette::Mid));
    painter.drawLine(width() - 1, 3, width() - 1, height() - 4);
    // The title, centred in its strip (left of the option button).
    const int strip = titleHeight();
    // Ends one pixel short of the right edge to leave the separator free. What does not fit is
    // elided below.
    QRect title(0, height() - strip, width() - 1, strip);
    if (m_optionVisible)
        title.setRight(title.right() - strip);
    painter.setPen(m_titleColor.isValid() ? m_titleColor
                                          : colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                         QPalette::WindowText));
    painter.drawText(title, Qt::AlignCenter, fontMetrics().elidedText(m_title, Qt::ElideRight, title.width()));
}

// --- page -----------------------------------------------------------------------------------

RibbonPage::RibbonPage(RibbonBar* bar, const QString& title) : QWidget(nullptr), m_title(title)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(1);
    // Keeps the groups to the left. Its layout position equals the group count, which is where
    // insertGroup appends.
    m_layout->addStretch(1);
    // Shown by the bar while current.
    QWidget::setVisible(false);
    if (bar)
        setParent(bar);
}

RibbonPage::~RibbonPage()
{
    // A bar already down in its QWidget destructor no longer casts to RibbonBar, so it is not
    // called back while it deletes its pages.
    if (RibbonBar* bar = ribbonBar())
        bar->pageDestroyed(this);
}

RibbonBar* RibbonPage::ribbonBar() const
{
    // Climbs through all ancestors, so a page inside a nested container still finds its bar.
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget())
        if (auto* bar = qobject_cast<RibbonBar*>(parent))
            return bar;
    return nullptr;
}

void RibbonPage::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void RibbonPage::setContextColor(int color)
{
    m_contextColor = color;
    emit pageStateChanged();
}

QColor RibbonPage::contextColorValue(int color)
{
    // Indexed by ContextColor: 2 gives the blue (70, 130, 200), while 0, negative values and
    // anything from 9 up give an invalid colour.
    static const QColor colors[] = {QColor(),           QColor(92, 160, 60),  QColor(70, 130, 200),
                                    QColor(200, 70, 60), QColor(230, 200, 60), QColor(60, 190, 200),
                                    QColor(150, 90, 180), QColor(240, 140, 40), QColor(200, 160, 40)};
    return color > 0 && color < int(std::size(colors)) ? colors[color] : QColor();
}

RibbonGroup* RibbonPage::addGroup(const QString& title)
{
    auto* group = new RibbonGroup(nullptr);
    group->setTitle(title);
    addGroup(group);
    return group;
}

void RibbonPage::addGroup(RibbonGroup* group)
{
    insertGroup(-1, group);
}

void RibbonPage::insertGroup(int index, RibbonGroup* group)
{
    if (!group || groupIndex(group) >= 0)
        return;
    // With 3 groups, -1 and 7 both become 3, the position of the stretch, so the new group lands
    // just before it.
    if (index < 0 || index > groupCount())
        index = groupCount();
    // A group that belonged to another page leaves that page's list here, through its childEvent.
    // Changing the parent hides a widget, hence the show() below.
    group->setParent(this);
    m_layout->insertWidget(index, group);
    m_groups.insert(m_groups.begin() + index, group);
    group->show();
    updateGeometry();
}

int RibbonPage::groupIndex(const RibbonGroup* group) const
{
    const auto at = std::find(m_groups.begin(), m_groups.end(), group);
    return at == m_groups.end() ? -1 : int(at - m_groups.begin());
}

void RibbonPage::detachGroup(RibbonGroup* group)
{
    const int index = groupIndex(group);
    if (index < 0)
        return;
    m_groups.erase(m_groups.begin() + index);
    m_layout->removeWidget(group);
    group->hide();
    group->setParent(nullptr);
    updateGeometry();
}

void RibbonPage::removeGroup(RibbonGroup* group)
{
    // Only a group of this page gets deleted; null or a foreign group is left alone.
    if (groupIndex(group) < 0)
        return;
    detachGroup(group);
    delete group;
}

void RibbonPage::removeGroup(int index)
{
    removeGroup(getGroup(index));
}

RibbonGroup* RibbonPage::getGroup(int index) const
{
    return index >= 0 && index < groupCount() ? m_groups[size_t(index)] : nullptr;
}

int RibbonPage::groupCount() const
{
    return int(m_groups.size());
}

// In a bar this, and so show() and hide() too, changes only the flag behind the tab. The signal
// follows the flag, not the widget: a new page starts with the flag true but its widget hidden, so
// showing it outside a bar emits nothing.
void RibbonPage::setVisible(bool visible)
{
    // Outside a bar a page is a plain widget.
    if (!ribbonBar())
        QWidget::setVisible(visible);
    if (m_pageVisible == visible)
        return;
    m_pageVisible = visible;
    emit pageStateChanged();
}

// Goes past the override above, so showing or hiding the widget leaves the tab's flag alone and
// emits no signal.
void RibbonPage::showPage(bool show)
{
    QWidget::setVisible(show);
}

void RibbonPage::childEvent(QChildEvent* event)
{
    // A group deleted by someone else leaves the list.
    if (event->removed()) {
        QObject* child = event->child();
        m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                      [child](RibbonGroup* group) { return group == child; }),
                       m_groups.end());
    }
    QWidget::childEvent(event);
}

bool RibbonPage::event(QEvent* event)
{
    // Enabling or disabling the page counts as a state change too, signalled once the base class
    // has handled the event.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::EnabledChange)
        emit pageStateChanged();
    return handled;
}
} // namespace Qtitan
