/*
 * Shows the options of the waiting command prompt as tool buttons beside a help button.
 * UpdateOptions fetches a fresh list of actions, from the injected source if there is one and
 * otherwise from the UI manager, and replaces the buttons the keyword bar holds. What follows
 * depends on m_detached: a detached bar shows, hides and resizes its window around the buttons,
 * while a docked bar swaps between the buttons and a label and adjusts the dock's minimum width.
 * AttachToDock switches to the docked form and measures the heights that the later dock signals
 * reuse.
 */
#include "KrOptionToolBar.h"
#include "KrDocumentManager.h"
#include "KrUserIO.h"
#include "KrDockWidgetImpl.h"
#include "KrHelp.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Static inside the function, so it exists from the first use on, whatever the order in which
// other static objects are built. While it holds no function, FetchKeywordActions falls back to
// the UI manager.
CKrOptionToolBar::KeywordSource& optionToolBarKeywordSource()
{
    static CKrOptionToolBar::KeywordSource source;
    return source;
}

// The help file of the current profile's file locations.
CKrString optionToolBarHelpFile()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return CKrString();
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
        return files ? files->GetHelpFile() : CKrString();
    } catch (const OdError&) {
        // A missing profile and a failing lookup end the same way, in an empty file name, so the
        // click handler needs no error path.
        return CKrString();
    }
}
} // namespace

void CKrOptionToolBar::SetKeywordSource(KeywordSource source) { optionToolBarKeywordSource() = std::move(source); }

CKrOptionToolBar::CKrOptionToolBar(QWidget* parent) : QWidget(parent)
{
    m_labelMargin = 10;
    m_detached = true;
    m_helpAction = new QAction(QIcon(QStringLiteral(":/images/small_icons/command/help.png")), QString(), this);
    m_helpAction->setObjectName(QStringLiteral("helpAction"));
    m_outerBar = new QToolBar(this);
    m_keywordBar = new QToolBar(this);
    m_keywordBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The keyword bar sits inside the outer bar as a widget of its own, so clearing it leaves the
    // help action in place.
    m_outerBar->addWidget(m_keywordBar);
    m_outerBar->addAction(m_helpAction);
    m_outerBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_outerBar->setIconSize(QSize(16, 16));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_outerBar);
    layout->addStretch(1);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(m_helpAction, &QAction::triggered, this, &CKrOptionToolBar::OnHelpClicked);
}

void CKrOptionToolBar::showEvent(QShowEvent* event)
{
    // The icon is asked for again at each show; a null one leaves the icon already set, at first
    // the resource from the constructor.
    const QIcon icon = CKrUtils::GetIcon(23, 16, false);
    if (!icon.isNull())
        m_helpAction->setIcon(icon);
    QWidget::showEvent(event);
    // UpdateOptions skips a hidden docked bar, so this call catches up on prompts missed
    // meanwhile. The detached form stays out, because there UpdateOptions itself shows and hides
    // the window.
    if (!m_detached)
        UpdateOptions();
}

QDockWidget* CKrOptionToolBar::Dock() const
{
    if (m_detached)
        return nullptr;
    return qobject_cast<QDockWidget*>(parentWidget());
}

int CKrOptionToolBar::HelpButtonWidth() const
{
    QWidget* button = m_outerBar->widgetForAction(m_helpAction);
    return button ? button->sizeHint().width() : 0;
}

void CKrOptionToolBar::AttachToDock(CKrDockWidgetImpl* dockImpl)
{
    AttachToDock(dockImpl ? qobject_cast<QDockWidget*>(dockImpl->GetWidget()) : nullptr);
}

void CKrOptionToolBar::AttachToDock(QDockWidget* dock)
{
    if (!dock)
        return;
    m_detached = false;
    // setParent hides a widget even when the parent stays the same, so it is called only for a
    // real change.
    if (parentWidget() != dock)
        setParent(dock);
    connect(dock, &QDockWidget::topLevelChanged, this, &CKrOptionToolBar::OnTopLevelChanged);
    connect(dock, &QDockWidget::dockLocationChanged, this, &CKrOptionToolBar::OnLocationChanged);
    const QString text = tr("No command options available");
    int labelWidth = 0;
    int labelHeight = 0;
    int buttonHeight = 0;
    {
        // A throwaway label and button are polished and sized to their hints to learn the heights
        // the current style gives them. Polishing comes first, since a style sheet can change the
        // hint.
        QLabel probe(text);
        probe.ensurePolished();
        probe.resize(probe.sizeHint());
        QPixmap pixmap(probe.size());
        probe.render(&pixmap);
        labelWidth = probe.width();
        labelHeight = probe.height();
        QPushButton button(QStringLiteral("Test"));
        button.ensurePolished();
        button.resize(button.sizeHint());
        QPixmap buttonPixmap(button.size());
        button.render(&buttonPixmap);
        buttonHeight = button.height();
    }
    m_dockMinimumHeight = 30;
    m_floatingMaximumHeight = 50;
    // The taller of the two decides: a label of 16 and a button of 24 give a content height of 24.
    m_contentHeight = qMax(labelHeight, buttonHeight);
    setMinimumHeight(m_contentHeight);
    dock->setMinimumSize(QWIDGETSIZE_MAX, m_dockMinimumHeight);
    if (dock->isFloating()) {
        setMaximumHeight(m_contentHeight);
        dock->setMaximumSize(QWIDGETSIZE_MAX, m_dockMinimumHeight);
    } else {
        setMaximumHeight(QWIDGETSIZE_MAX);
        dock->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    m_outerBar->setMovable(false);
    // The label is a plain child placed by move and not part of the layout, so it lies over the
    // bars. UpdateOptions must therefore hide it whenever there are buttons.
    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("noOptionsLabel"));
    m_label->setMinimumWidth(labelWidth);
    m_label->setMaximumHeight(m_contentHeight);
    m_label->move(m_labelMargin, 0);
}

QList<QAction*> CKrOptionToolBar::FetchKeywordActions()
{
    // An installed source wins outright; the state of the prompt is then not looked at.
    if (const KeywordSource& source = optionToolBarKeywordSource())
        return source(this);
    CKrSystemServices* services = GetKrSystemServices();
    // The idle prompt asks for a command and has no options: the keywords
    // of the request that a finished or cancelled command left behind are
    // not offered there.
    CKrDocument* document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    const CKrUserIO* io = document ? document->GetUserIO() : nullptr;
    if (io && !io->IsPending())
        return {};
    CKrUI* ui = services ? services->GetUI() : nullptr;
    return ui ? ui->BuildKeywordActions(this) : QList<QAction*>();
}

void CKrOptionToolBar::DropKeywordActions()
{
    // The list is copied before clear, which takes the actions off the bar without deleting them.
    // Without the copy nothing would be left to delete them by.
    const QList<QAction*> previous = m_keywordBar->actions();
    m_keywordBar->clear();
    qDeleteAll(previous);
}

void CKrOptionToolBar::UpdateOptions()
{
    if (m_detached) {
        QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
        // Fetched before the window is tested, as the caller owns the actions until a bar takes
        // them up; without a window they are deleted at once.
        const QList<QAction*> actions = FetchKeywordActions();
        if (!window) {
            qDeleteAll(actions);
            return;
        }
        // The previous buttons stay in the hidden bar until a later call brings new options.
        if (actions.isEmpty()) {
            window->hide();
            return;
        }
        window->show();
        // The last call fixed the window to one size. Those limits are lifted first, or the window
        // could not follow a longer or shorter list.
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_keywordBar->setUpdatesEnabled(false);
        m_outerBar->setOrientation(Qt::Vertical);
        m_keywordBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        m_keywordBar->setOrientation(Qt::Vertical);
        // The earlier prompt's actions go, as in the docked form.
        DropKeywordActions();
        m_keywordBar->addActions(actions);
        m_keywordBar->setMinimumHeight(m_keywordBar->iconSize().height());
        m_keywordBar->setUpdatesEnabled(true);
        // The layout is brought up to date before sizeHint is read, so that the hint counts the
        // new buttons. Equal minimum and maximum sizes then fix the window to it.
        layout()->activate();
        window->setMinimumSize(sizeHint());
        window->setMaximumSize(sizeHint());
        return;
    }
    // Nothing is lost here: showEvent calls this method again once the bar appears.
    if (isHidden())
        return;
    DropKeywordActions();
    if (m_label)
        m_label->move(m_labelMargin, 0);
    const QList<QAction*> actions = FetchKeywordActions();
    QDockWidget* dock = Dock();
    // Attached, but the parent is no dock widget: no bar takes the new actions, so they are
    // deleted here.
    if (!dock) {
        qDeleteAll(actions);
        return;
    }
    if (!actions.isEmpty()) {
        m_keywordBar->addActions(actions);
        m_keywordBar->setMinimumHeight(m_keywordBar->iconSize().height());
        if (m_label)
            m_label->hide();
        dock->setMinimumSize(sizeHint().width(), m_dockMinimumHeight);
    } else {
        if (m_label)
            m_label->show();
        // Room for the label with a margin on both sides and the help button: margin 10, label 180
        // and button 24 give 2 * 10 + 180 + 24 = 224.
        const int labelWidth = m_label ? m_label->sizeHint().width() : 0;
        dock->setMinimumSize(2 * m_labelMargin + labelWidth + HelpButtonWidth(), m_dockMinimumHeight);
    }
    if (dock->isFloating())
        repaint();
}

void CKrOptionToolBar::OnLocationChanged(Qt::DockWidgetArea area)
{
    // Docked at the left or right the buttons run downwards; other areas, including none while
    // floating, give a row.
    const Qt::Orientation orientation =
        area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
    m_outerBar->setOrientation(orientation);
    m_keywordBar->setOrientation(orientation);
}

void CKrOptionToolBar::OnTopLevelChanged(bool floating)
{
    QDockWidget* dock = Dock();
    if (!dock)
        return;
    // The same two widths as in UpdateOptions, chosen by whether the label or the buttons are on
    // view, so floating and docking again keep the content uncut.
    const int w = m_label && m_label->isVisible()
                      ? m_label->sizeHint().width() + 2 * m_labelMargin + HelpButtonWidth()
                      : sizeHint().width();
    dock->setMinimumSize(w, m_dockMinimumHeight);
    // Floating caps both the bar and the dock in height; docking lifts both caps, so that the main
    // window's layout can stretch them again.
    if (floating) {
        setMaximumHeight(m_contentHeight);
        dock->setMaximumSize(QWIDGETSIZE_MAX, m_floatingMaximumHeight);
        if (m_label)
            m_label->move(m_labelMargin, 0);
    } else {
        setMaximumHeight(QWIDGETSIZE_MAX);
        dock->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void CKrOptionToolBar::OnHelpClicked() { GetKrHelp()->Help(optionToolBarHelpFile(), 3082, false, nullptr, 16); }
