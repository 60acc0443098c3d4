/*
 * Builds a menu with two parts beside its own entries: a recent files page on the right and a
 * button row along the bottom. Both are plain child widgets, so the menu knows of them only
 * through its contents margins, which placeParts sets from their sizes before positioning them.
 * Changes to the files, the pins or the size limit go through rebuild, which deletes the rows and
 * actions, makes new ones and then asks the pop-up to place its parts again. Pointers to entry
 * actions therefore last only until the next rebuild.
 */
#include "QtnRibbonSystemPopup.h"
#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qtitan {

namespace {
// The widest an entry of the recent files may grow.
const int kRecentEntryMaxWidth = 360;
} // namespace

OfficePopupMenu::OfficePopupMenu(QWidget* parent) : QMenu(parent) {}

// --- recent files -------------------------------------------------------------------------------

RibbonPageSystemRecentFileList::RibbonPageSystemRecentFileList(const QString& caption, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RecentFileList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(1);
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(QStringLiteral("RecentFileCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    layout->addWidget(m_caption);
    // The rows get a layout of their own, so rebuild can empty it without touching the caption or
    // the stretch below.
    m_entries = new QVBoxLayout;
    m_entries->setSpacing(0);
    layout->addLayout(m_entries);
    layout->addStretch(1);
    setMinimumWidth(300);
}

QString RibbonPageSystemRecentFileList::caption() const
{
    return m_caption->text();
}

QString RibbonPageSystemRecentFileList::pathOf(const QAction* action)
{
    return action ? action->data().toString() : QString();
}

void RibbonPageSystemRecentFileList::setSize(int size)
{
    // A negative size counts as 0, which shows no entries.
    m_size = qMax(0, size);
    rebuild();
}

void RibbonPageSystemRecentFileList::SetPinnedLists(const QMap<QString, bool>& pinned)
{
    m_pinned = pinned;
    rebuild();
}

void RibbonPageSystemRecentFileList::showCloudSection(bool show)
{
    m_cloud = show;
}

void RibbonPageSystemRecentFileList::updateRecentFileActions(const QStringList& files)
{
    m_files = files;
    rebuild();
}

void RibbonPageSystemRecentFileList::rebuild()
{
    // The actions are deleted below, so getCurrentAction would otherwise return a dangling pointer
    // until the mouse entered another entry.
    m_current = nullptr;
    // Each row is a layout of its entry and pin buttons (a layout is its
    // own item: deleted once, its buttons with it).
    while (QLayoutItem* item = m_entries->takeAt(0)) {
        if (QLayout* row = item->layout())
            while (QLayoutItem* inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        delete item->widget();
        delete item;
    }
    qDeleteAll(m_actions);
    m_actions.clear();
    // The pinned files first, each group in the order given.
    QStringList ordered;
    // A path missing from the map reads as not pinned, and value() doesn't insert it.
    for (const QString& file : m_files)
        if (m_pinned.value(file))
            ordered << file;
    for (const QString& file : m_files)
        if (!m_pinned.value(file))
            ordered << file;
    // The cut comes after the sorting, so pinned files push others out: with a size of 2 and files
    // a, b, c of which c is pinned, the list is c, a.
    ordered = ordered.mid(0, m_size);
    for (int i = 0; i < ordered.size(); ++i) {
        const QString file = ordered[i];
        const QString name = fontMetrics().elidedText(QFileInfo(file).fileName(), Qt::ElideMiddle,
                                                      kRecentEntryMaxWidth - 48);
        // The digit after the ampersand is the mnemonic. The name is filled in last, so a "%1"
        // inside a file name stays as it is.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name), this);
        action->setData(file);
        action->setToolTip(file);
        // The icon path setters don't rebuild, so a path set later shows only from the next
        // rebuild on.
        const QString icon = file.contains(QLatin1String("://")) ? m_cloudIcon : m_localIcon;
        if (!icon.isEmpty())
            action->setIcon(QIcon(icon));
        // The entry is a tool button inside the menu and not one of its actions, so a click
        // doesn't close the menu by itself. Without a menu among the parents only the signal goes
        // out.
        connect(action, &QAction::triggered, this, [this, file] {
            // The menu that shows the page closes first.
            for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget())
                if (auto* menu = qobject_cast<QMenu*>(parent)) {
                    menu->close();
                    break;
                }
            emit openRecentFile(file);
        });
        m_actions << action;

        auto* row = new QHBoxLayout;
        auto* entry = new QToolButton(this);
        entry->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        // A long name is shortened in its middle (the tooltip has the path).
        entry->setMaximumWidth(kRecentEntryMaxWidth);
        entry->setAutoRaise(true);
        entry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        entry->setDefaultAction(action);
        entry->installEventFilter(this);
        row->addWidget(entry, 1);
        auto* pin = new QToolButton(this);
        pin->setObjectName(QStringLiteral("RecentFilePin%1").arg(i + 1));
        pin->setAutoRaise(true);
        pin->setCheckable(true);
        const bool pinned = m_pinned.value(file);
        // Set before toggled is connected; otherwise each pinned row would queue another rebuild
        // while being built, without end.
        pin->setChecked(pinned);
        const QString pinIcon = pinned ? m_pinIcon : m_unpinIcon;
        if (!pinIcon.isEmpty())
            pin->setIcon(QIcon(pinIcon));
        else
            pin->setText(pinned ? QStringLiteral("*") : QStringLiteral("-"));
        connect(pin, &QToolButton::toggled, this, [this, file](bool on) {
            // Stored before the signal, so a listener that calls GetPinnedLists sees the new
            // state. An unpinned file stays in the map as false.
            m_pinned[file] = on;
            emit updatePinnedList();
            // Rebuilt once the click is over (this button goes with it).
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
        row->addWidget(pin);
        m_entries->addLayout(row);
    }
    // The pop-up that shows the page makes room for it again.
    if (auto* popup = qobject_cast<RibbonSystemPopupBar*>(parentWidget()))
        popup->placeParts();
}

bool RibbonPageSystemRecentFileList::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving an entry isn't handled, so the last one entered stays current. The event itself goes
    // on to the button.
    if (event->type() == QEvent::Enter)
        if (auto* button = qobject_cast<QToolButton*>(watched))
            m_current = button->defaultAction();
    return QWidget::eventFilter(watched, event);
}

// --- the pop-up ---------------------------------------------------------------------------------

RibbonSystemPopupBar::RibbonSystemPopupBar(QWidget* parent) : OfficePopupMenu(parent) {}

RibbonPageSystemRecentFileList* RibbonSystemPopupBar::addPageRecentFile(const QString& title)
{
    // A later call returns the existing page and ignores its title.
    if (!m_recent)
        m_recent = new RibbonPageSystemRecentFileList(title, this);
    placeParts();
    return m_recent;
}

OfficePopupMenu* RibbonSystemPopupBar::addPageSystemPopup(const QString& title, QAction* action, bool split)
{
    if (!action)
        return nullptr;
    // A menu is reused if it is an OfficePopupMenu, derived types included; another kind of menu
    // is replaced on the action by a new page.
    auto* page = qobject_cast<OfficePopupMenu*>(action->menu());
    if (!page) {
        page = new OfficePopupMenu(this);
        action->setMenu(page);
    }
    page->setTitle(title);
    page->setProperty("qtn-split", split);
    return page;
}

QAction* RibbonSystemPopupBar::addPopupBarAction(const QString& text)
{
    if (!m_bottom) {
        m_bottom = new QWidget(this);
        m_bottom->setObjectName(QStringLiteral("PopupBar"));
        auto* layout = new QHBoxLayout(m_bottom);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->addStretch(1);
    }
    // The pop-up owns the action but doesn't list it among its own entries; it shows only as the
    // button.
    auto* action = new QAction(text, this);
    auto* button = new QToolButton(m_bottom);
    button->setDefaultAction(action);
    m_bottom->layout()->addWidget(button);
    // A bottom button closes the menu.
    connect(action, &QAction::triggered, this, &QMenu::close);
    m_bottomButtons.emplace_back(action, button);
    placeParts();
    return action;
}

QList<QAction*> RibbonSystemPopupBar::popupBarActions() const
{
    QList<QAction*> list;
    for (const auto& entry : m_bottomButtons)
        list << entry.first;
    return list;
}

void RibbonSystemPopupBar::removePopupBarActions()
{
    // Action pointers handed out by addPopupBarAction or popupBarActions are dead after this.
    for (auto& entry : m_bottomButtons) {
        delete entry.second;
        delete entry.first;
    }
    m_bottomButtons.clear();
    delete m_bottom;
    // Cleared so that placeParts drops the bottom margin to 0 and the next addPopupBarAction makes
    // a new row.
    m_bottom = nullptr;
    placeParts();
}

// Safe to call repeatedly, with either part absent: a missing part counts as 0. The page's width
// is the larger of its hint and its minimum, so with a minimum of 300 a hint of 220 gives 300 and
// one of 340 gives 340.
void RibbonSystemPopupBar::placeParts()
{
    // The entries keep the left; the page and the bottom row take the
    // margins.
    const int right = m_recent ? qMax(m_recent->sizeHint().width(), m_recent->minimumWidth()) : 0;
    const int bottom = m_bottom ? m_bottom->sizeHint().height() : 0;
    // Only a real change lays the menu out again; a call from resizeEvent with the same margins
    // just moves the parts.
    if (contentsMargins() != QMargins(0, 0, right, bottom)) {
        setContentsMargins(0, 0, right, bottom);
        // The menu lays its entries out again within the new margins (and
        // takes its new size from them before it next opens).
        QEvent relayout(QEvent::StyleChange);
        QMenu::changeEvent(&relayout);
    }
    // In a menu of 600 by 400 with margins of 300 and 30, the page gets x 300 and 300 by 370; the
    // row gets y 370 and the full width, under the page too.
    if (m_recent)
        m_recent->setGeometry(width() - right, 0, right, height() - bottom);
    if (m_bottom)
        m_bottom->setGeometry(0, height() - bottom, width(), bottom);
}

QSize RibbonSystemPopupBar::sizeHint() const
{
    // The page may be taller than the entries: a page of 250 over a row of 30 asks for at least
    // 280.
    QSize size = QMenu::sizeHint();
    if (m_recent)
        size.setHeight(qMax(size.height(), m_recent->sizeHint().height() + contentsMargins().bottom()));
    return size;
}

void RibbonSystemPopupBar::resizeEvent(QResizeEvent* event)
{
    QMenu::resizeEvent(event);
    placeParts();
}

void RibbonSystemPopupBar::showEvent(QShowEvent* event)
{
    // Run before the base handler, so the parts are in place when the menu appears.
    placeParts();
    QMenu::showEvent(event);
}
} // namespace Qtitan
