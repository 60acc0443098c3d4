/*
 * Lays out and paints the strip that holds the drawing tabs with their extra buttons, and runs the
 * drop-down list of open drawings. UpdateLayout places the children by hand, without a QLayout, so
 * a change in the tab count or the area's width shows only after another call. ShowDocumentList
 * builds a new list widget, puts it into the menu through a widget action and pops the menu up;
 * its rows carry document ids, which the hover and click handlers turn back into documents. The
 * layout preview is shared through CKrDrawingPreview::Instance(), and the handlers here dismiss it
 * as the pointer moves away. m_listShown links the list button with the menu's closing, so that a
 * second click closes the list.
 */
#include "KrDrawingTabCtrl.h"
#include "KrDocumentTabBar.h"
#include "KrDocumentTabsSupport.h"
#include "KrDrawingPreview.h"
#include "KrProductStyle.h"
#include "KrResources.h"
#include "KrUtils.h"
#include "KrVersionManagerUtils.h"
#include "KrWorkspaceImpl.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWidgetAction>

namespace {
bool controlDarkScheme()
{
    // Themes numbered 2 and up count as dark; without system services the strip is painted light.
    CKrSystemServices* services = GetKrSystemServices();
    return services && services->GetColorTheme() >= 2;
}

void dismissPreviewAndList()
{
    // Dismiss is not forced here, so a popup under the pointer stays, while the list of layout
    // names is hidden in either case.
    if (CKrDrawingPreview* preview = CKrDrawingPreview::Instance()) {
        preview->Dismiss(true, false);
        preview->GetLayoutList()->hide();
    }
}

// A copy of a mouse event at the pointer's global position.
QMouseEvent controlCopyOf(const QMouseEvent* event)
{
    // The local position is passed on unchanged and stays relative to the sender; only the global
    // position holds for another widget that gets the copy.
    return QMouseEvent(event->type(), event->localPos(), QCursor::pos(), event->button(), event->buttons(),
                       event->modifiers());
}
} // namespace

// --- the companion classes --------------------------------------------------------------------

void CKrQNewButton::enterEvent(QEvent* event)
{
    dismissPreviewAndList();
    QToolButton::enterEvent(event);
}

void CKrHalfSpinButton::enterEvent(QEvent* event)
{
    dismissPreviewAndList();
    QToolButton::enterEvent(event);
}

// An open popup menu grabs the mouse, so the preview beside it gets no moves of its own. This
// method hands them on while the pointer is over the preview.
void CKrDocumentListMenu::mouseMoveEvent(QMouseEvent* event)
{
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    if (!preview)
        return;
    if (IsCursorOverWidget(preview)) {
        QMouseEvent copy = controlCopyOf(event);
        QCoreApplication::sendEvent(preview, &copy);
    } else if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        // The pointer is over neither the menu nor the preview, so nothing holds the preview open
        // any more.
        preview->Dismiss(true, false);
    }
    QMenu::mouseMoveEvent(event);
}

void CKrDocumentListMenu::mousePressEvent(QMouseEvent* event)
{
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    if (!preview)
        return;
    // QRect::contains stops at left + width - 1, so the rectangle is widened by one pixel to the
    // right and bottom to count a press right on the edge.
    if (preview->geometry().adjusted(0, 0, 1, 1).contains(QCursor::pos())) {
        QMouseEvent copy = controlCopyOf(event);
        QCoreApplication::sendEvent(preview, &copy);
    }
    // The preview is hidden after it got the press: the click on a tile has to arrive while the
    // popup is still up. The base class comes last, because it may close the menu.
    preview->hide();
    QMenu::mousePressEvent(event);
}

void CKrDocumentListMenu::leaveEvent(QEvent* event)
{
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    if (!preview)
        return;
    // Leaving the menu towards the preview must keep the preview, or its tiles could not be
    // reached.
    if (!IsCursorOverWidget(preview))
        preview->Dismiss(true, false);
    QMenu::leaveEvent(event);
}

// --- construction -------------------------------------------------------------------------------

CKrDrawingTabCtrl::CKrDrawingTabCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DRAWING_TAB"));
    // The tab bar is made first because ButtonHeight() asks it for its size hint when the buttons
    // below are sized.
    m_tabBar = new CKrDocumentTabBar(this);
    m_tabBar->setVisible(true);
    m_newButton = new CKrQNewButton(this);
    m_newButton->setCursor(Qt::ArrowCursor);
    m_newButton->setAutoRaise(false);
    m_newButton->setVisible(true);
    m_newButton->resize(BarHeight(), ButtonHeight());
    // String-based connections are matched at run time: after a slot is renamed this still
    // compiles, and the button does nothing but log a warning.
    connect(m_newButton, SIGNAL(clicked()), this, SLOT(OnNewDocumentTab()));
    m_newButton->setToolTip(QCoreApplication::translate("CKrDrawingTabCtrl", "New Drawing"));
    m_listButton = new QToolButton(this);
    m_listButton->setCursor(Qt::ArrowCursor);
    m_listButton->setAutoRaise(true);
    m_listButton->resize(ButtonHeight(), ButtonHeight());
    connect(m_listButton, SIGNAL(clicked()), this, SLOT(ShowDocumentList()));
    m_listButton->setToolTip(QCoreApplication::translate("CKrDrawingTabCtrl", "List All Drawings"));
    m_listButton->hide();
    // The control owns the list menu: it goes with the control.
    m_listMenu = new CKrDocumentListMenu(this);
    // The closing of the menu and a press seen by the event filter both flip m_listShown.
    // ShowDocumentList relies on the two together.
    connect(m_listMenu, SIGNAL(aboutToHide()), this, SLOT(OnExpansionBtnMenuLeave()));
    m_listMenu->installEventFilter(this);
    m_leftArrow = new CKrHalfSpinButton(this);
    connect(m_leftArrow, SIGNAL(clicked()), this, SLOT(OnSpin1()));
    m_leftArrow->hide();
    m_rightArrow = new CKrHalfSpinButton(this);
    connect(m_rightArrow, SIGNAL(clicked()), this, SLOT(OnSpin2()));
    m_rightArrow->hide();
    // Icons and layout come last: UpdateLayout returns without doing anything while one of the
    // five child widgets is missing.
    UpdateIcons();
    UpdateLayout();
}

CKrDrawingTabCtrl::~CKrDrawingTabCtrl()
{
    // The tab bar goes first: its reactors stop before the buttons go.
    delete m_tabBar;
    m_tabBar = nullptr;
}

int CKrDrawingTabCtrl::BarHeight() const
{
    // A plain QWidget without a layout has an invalid size hint of height -1, and then the scaled
    // 29 pixels count.
    const int hint = sizeHint().height();
    return hint > 0 ? hint : CKrUtils::dpiScaled(29);
}

int CKrDrawingTabCtrl::ButtonHeight() const
{
    const int hint = m_tabBar ? m_tabBar->minimumSizeHint().height() : 0;
    return hint > 0 ? hint : CKrUtils::dpiScaled(24);
}

// --- layout ---------------------------------------------------------------------------------------

void CKrDrawingTabCtrl::UpdateLayout()
{
    // Works out w, the width of the tab bar, m, the number of tabs that fit, and l, the least
    // width the strip may shrink to. Measures come from the document area, not from this widget,
    // which is resized to match it.
    if (!m_tabBar || !m_newButton || !m_listButton || !m_leftArrow || !m_rightArrow)
        return;
    const int n = m_tabBar->count();
    QWidget* area = KrTabsDocumentArea();
    if (!area)
        return;
    const int W = area->width();
    const int H = BarHeight();
    const int B = ButtonHeight();
    resize(W, H);
    m_listButton->setGeometry(W - B, 0, B, B);
    // What is left for tabs. With an area 1000 wide, a new button of 29 and a list button of 24,
    // that is 1000 - 35 - 29 - 24 = 912.
    const int avail = W - 35 - m_newButton->width() - m_listButton->width();
    int w = 0, m = 0, l = 0;
    if (n > 0) {
        // The current tab is counted first and gets its width even if it alone exceeds the room.
        // currentIndex() may be -1, hence the lower bound of 0.
        const int current = std::max(0, m_tabBar->currentIndex());
        w = m_tabBar->tabSizeHint(current).width();
        l = m_tabBar->tabRect(current).width();
        m = 1;
        int sum = w;
        for (int i = 0; i < n; ++i) {
            if (i == current)
                continue;
            // sum keeps growing after a tab failed to fit, so a narrower one behind it is not
            // counted either. Tabs of 300 in a room of 912 give 300, 600, 900, then 1200: w stays
            // 900 and m stays 3, and a fourth tab turns scrolling on.
            sum += m_tabBar->tabSizeHint(i).width();
            if (sum < avail) {
                w = sum;
                ++m;
            }
        }
    }
    const bool scrolling = n > m;
    // Scrolling stays switched on in the tab bar although its own buttons are hidden: OnSpin1 and
    // OnSpin2 work through those buttons.
    m_tabBar->setUsesScrollButtons(scrolling);
    if (scrolling) {
        m_tabBar->HideScrollButtons();
        w += H;
    }
    m_tabBar->setGeometry(0, 0, w, H);
    if (scrolling) {
        // The H added to w above makes room for two arrows of half that width. With w = 929 and H
        // = 29 the left arrow starts at 895 and the right one at 908, each 14 wide.
        m_leftArrow->setGeometry(w - H - 5, 0, H / 2, B);
        m_rightArrow->setGeometry(w - H / 2 - 7, 0, H / 2, B);
        m_leftArrow->show();
        m_rightArrow->show();
        m_listButton->show();
        l += m_leftArrow->width() + m_rightArrow->width() + m_listButton->width();
    } else {
        m_leftArrow->hide();
        m_rightArrow->hide();
        m_listButton->hide();
    }
    m_tabBar->setVisible(true);
    if (scrolling)
        m_newButton->setGeometry(w - 10, 0, H, B);
    else if (n > 0)
        m_newButton->setGeometry(w - 3, 0, H, B);
    else
        m_newButton->setGeometry(0, 0, H, B);
    // The strip must not shrink below the current tab plus the buttons shown, so l grew by the
    // arrows and the list button while scrolling.
    setMinimumWidth(l + m_newButton->width());
}

void CKrDrawingTabCtrl::ActivateNextTab(bool forward)
{
    if (m_tabBar)
        m_tabBar->ActivateNextTab(forward);
}

void CKrDrawingTabCtrl::paintEvent(QPaintEvent* event)
{
    const bool light = !controlDarkScheme();
    const int h = sizeHint().height() > 0 ? sizeHint().height() : CKrUtils::dpiScaled(30);
    const int B = ButtonHeight();
    QWidget::paintEvent(event);
    QPainter painter(this);
    const QColor role1 = KrProductStyle::GetQuorelColor(1);
    const QColor line = light ? QColor(172, 172, 172) : KrProductStyle::GetQuorelColor(8);
    // In the dark theme the tab area has the same colour as the background, so that just the lines
    // set it off.
    const QColor white = light ? QColor(255, 255, 255) : role1;
    painter.fillRect(rect(), light ? QColor(239, 239, 242) : role1);
    if (m_tabBar) {
        painter.fillRect(QRect(m_tabBar->x(), 0, m_tabBar->width(), h), white);
        if (m_tabBar->count() > 0) {
            // Below the tabs runs a band from row B to h - 1 with a one-pixel line above it: for h
            // = 30 and B = 24 the band covers rows 24 to 29 and the line row 23. Without tabs both
            // are left out.
            painter.fillRect(QRect(QPoint(0, B), QPoint(width() - 1, h - 1)), white);
            painter.fillRect(QRect(QPoint(0, B - 1), QPoint(width() - 1, B - 1)), line);
        }
    }
    painter.setPen(QPen(line, 1));
    painter.setBrush(Qt::NoBrush);
    // The frame is drawn after the fills, or they would cover it. A one-pixel pen paints one
    // column and row beyond the given size, hence the - 1.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void CKrDrawingTabCtrl::UpdateIcons()
{
    bool dark = false;
    if (CKrSystemServices* services = GetKrSystemServices()) {
        try {
            // Dark icons need a current profile as well as the theme; an OdError while asking
            // leaves the light set.
            dark = services->GetProfileManager().GetCurrentProfile() && services->GetColorTheme() > 1;
        } catch (const OdError&) {
            dark = false;
        }
    }
    auto icon = [dark](const char* path) {
        const QString name = QString::fromLatin1(path);
        if (!dark)
            return QIcon(name);
        // InvertRgb leaves the alpha channel alone, so dark strokes turn light while transparent
        // parts stay transparent.
        QImage image(name);
        image.invertPixels(QImage::InvertRgb);
        return QIcon(QPixmap::fromImage(image));
    };
    if (m_newButton) {
        m_newButton->setIcon(icon(":/images/newfiletab.png"));
        m_newButton->setIconSize(QSize(16, 16));
    }
    if (m_listButton)
        m_listButton->setIcon(icon(":/images/expansionBtn.png"));
    if (m_leftArrow)
        m_leftArrow->setIcon(icon(":/images/leftArrow.png"));
    if (m_rightArrow)
        m_rightArrow->setIcon(icon(":/images/rightArrow.png"));
}

void CKrDrawingTabCtrl::showEvent(QShowEvent* event)
{
    // Icons are made again at each show, which picks up a theme that changed while the strip was
    // hidden.
    UpdateIcons();
    QWidget::showEvent(event);
}

// --- buttons ----------------------------------------------------------------------------------------

void CKrDrawingTabCtrl::OnNewDocumentTab()
{
    try {
        CKrDocument* active = KrDocumentsActive();
        // The active document's id and the tab count are noted before the command runs, for the
        // comparison afterwards; -2 stands for no active document.
        const int before = active ? active->GetDocumentId() : -2;
        const int tabs = m_tabBar ? m_tabBar->count() : 0;
        if (CKrSystemServices* services = GetKrSystemServices()) {
            OdResBufPtr chain = KrTabsMacro(QStringLiteral("^C^C_SMARTNEW"));
            chain->setNext(OdResBuf::newRb(kRtNone));
            const CKrExpressionParserData data = KrTabsParserData(true);
            services->SendCommandArgs(&data, chain);
        }
        if (m_tabBar) {
            m_tabBar->HideScrollButtons();
            // Exactly one more tab counts as success. Any other count, such as after a cancelled
            // dialog, selects the earlier document again. The comparison has a meaning only once
            // the command has finished.
            if (m_tabBar->count() != tabs + 1)
                m_tabBar->SwitchToDocument(before);
        }
        if (CKrWorkspaceImpl* workspace = KrTabsWorkspace())
            workspace->FitDrawingTabCtrl();
    } catch (...) {
        // Qt's event loop calls this slot and must not be left by an exception, so whatever is
        // thrown ends here.
        CKrUtils::Lippincott();
    }
}

QToolButton* CKrDrawingTabCtrl::ScrollButton(int which) const
{
    if (!m_tabBar)
        return nullptr;
    // QTabBar's own scroll buttons are its direct QToolButton children, left one first. The index
    // depends on that child order, and a list that is too short gives null.
    const QList<QToolButton*> buttons = m_tabBar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    return which < buttons.size() ? buttons[which] : nullptr;
}

void CKrDrawingTabCtrl::OnSpin1()
{
    // Emitting clicked() runs QTabBar's own scrolling although the button is hidden.
    if (QToolButton* button = ScrollButton(0))
        emit button->clicked();
}

void CKrDrawingTabCtrl::OnSpin2()
{
    if (QToolButton* button = ScrollButton(1))
        emit button->clicked();
}

// --- the document list --------------------------------------------------------------------------------

void CKrDrawingTabCtrl::ShowDocumentList()
{
    // m_listShown is still true here when the click that led to this call has just closed the
    // menu: the list then stays closed and the flag is reset for the next click.
    if (m_listShown) {
        m_listShown = false;
        return;
    }
    m_listShown = true;
    m_listMenu->clear();
    // The previous list and its action go: one list action at a time.
    if (m_listAction)
        delete m_listAction;
    // A QWidgetAction deletes its default widget, so the QPointer is normally null by now and
    // nothing happens. The line covers a list that never reached an action, and must stay after
    // the action's deletion.
    delete m_documentList;
    m_documentList = new CKrDocumentList(m_listMenu);
    m_documentList->setStyleSheet(QStringLiteral("QListWidget::item:hover{background-color:rgb(51,153,255)  ;}"));
    // itemEntered comes without a pressed button only while mouse tracking is on; the preview on
    // hover depends on it.
    m_documentList->setMouseTracking(true);
    m_documentList->setFocusPolicy(Qt::NoFocus);
    m_documentList->setWindowFlags(Qt::ToolTip);
    connect(m_documentList, SIGNAL(itemEntered(QListWidgetItem*)), this,
            SLOT(OnExpansionMenuHovered(QListWidgetItem*)));
    connect(m_documentList, SIGNAL(itemClicked(QListWidgetItem*)), this,
            SLOT(OnExpansionMenuTriggered(QListWidgetItem*)));
    QListWidgetItem* activeItem = nullptr;
    if (CKrSystemServices* services = GetKrSystemServices()) {
        CKrDocumentManager& manager = services->GetDocumentManager();
        CKrDocument* active = manager.GetActiveDocument();
        for (int i = 0; i < manager.GetDocumentCount(); ++i) {
            CKrDocument* document = manager.GetDocument(i);
            if (!document || !document->GetDatabase())
                continue;
            const CKrFileData* data = KrTabsFileData(document);
            const QString fileName = data ? QString(data->GetFileName()) : QString();
            // The suffix is kept apart from the name and added after eliding, so shortening a long
            // name cannot cut off the star or the read-only note. That note needs a file name of
            // at least two path parts.
            QString suffix = KrTabsDbmod(document) != 0 ? QStringLiteral("*") : QString();
            const bool readOnly = KrTabsPathParts(fileName).size() >= 2 && data && data->IsReadOnly();
            if (readOnly)
                suffix += QStringLiteral(" ( Read Only )");
            QString name = QFileInfo(fileName).fileName();
            if (CKrVersionManagerUtils* versions = GetVersionManagerUtils();
                versions && versions->IsVersionManagedDocument(document))
                name = KrTabsDisplayPath(document);
            auto* item = new QListWidgetItem;
            item->setSizeHint(QSize(CKrUtils::dpiScaled(200), 2 * QFontMetrics(item->font()).height()));
            const QString elided = QFontMetrics(item->font())
                                       .elidedText(name, Qt::ElideMiddle,
                                                   CKrUtils::dpiScaled(readOnly ? 75 : 150));
            item->setText(elided + suffix);
            item->setToolTip(name + suffix);
            // Rows keep the document's id, not a pointer, so a row that outlives its document
            // leads to a failed lookup and not to a dangling pointer.
            item->setData(Qt::UserRole + 1, int(document->GetDocumentId()));
            if (document == active) {
                item->setIcon(CKrUtils::GetIcon(72, 16, false));
                activeItem = item;
            } else {
                // The blank icon takes the same space as the active drawing's icon and keeps the
                // names aligned.
                item->setIcon(QIcon(QStringLiteral(":/images/icons/command/blank.png")));
            }
            m_documentList->addItem(item);
        }
    }
    // Lines the list's right edge up with that of the button. QRect::right() is one less than left
    // + width, hence the + 1.
    const QPoint corner(m_listButton->geometry().right() + 1 - CKrUtils::dpiScaled(225),
                        m_listButton->geometry().bottom() + 1);
    const QPoint global = mapToGlobal(corner);
    const int total = m_documentList->count() > 0 ? m_documentList->count() * m_documentList->item(0)->sizeHint().height()
                                                  : 0;
    // Called for its effect: the preview has to exist before the first hover, since
    // OnExpansionMenuHovered returns without one.
    CKrDrawingPreview* preview = m_tabBar ? m_tabBar->EnsurePreview() : CKrDrawingPreview::Instance();
    int screenHeight = 0;
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        const QRect g = screens.isEmpty() ? QRect(0, 0, 1920, 1080) : screens.first()->geometry();
        screenHeight = g.height();
    }
    // The list may fill three quarters of the height below it. On a screen of 1080 with the list
    // at 100 that is 980 * 3 / 4 = 735: 21 rows of 34 (714) fit, 22 rows (748) scroll.
    const int room = (screenHeight - global.y()) * 3 / 4;
    int height = total;
    if (total < room) {
        m_documentList->setGeometry(QRect(global, QSize(CKrUtils::dpiScaled(225), total)));
        m_documentList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_documentList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        height = room;
        m_documentList->resize(CKrUtils::dpiScaled(225), room);
        m_documentList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_documentList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (activeItem)
            m_documentList->scrollToItem(activeItem);
    }
    (void)preview;
    m_documentList->setAutoScroll(false);
    m_listAction = new QWidgetAction(this);
    // The action owns the list from here on, so the next call removes both by deleting the action.
    m_listAction->setDefaultWidget(m_documentList);
    m_listMenu->addAction(m_listAction);
    m_documentList->setFixedHeight(height);
    m_documentList->setFixedWidth(CKrUtils::dpiScaled(221));
    m_listMenu->setGeometry(QCursor::pos().x() - CKrUtils::dpiScaled(225), global.y(), CKrUtils::dpiScaled(225),
                            height + CKrUtils::dpiScaled(5));
    m_listMenu->popup(global);
}

void CKrDrawingTabCtrl::OnExpansionMenuHovered(QListWidgetItem* itemUnderCursor)
{
    const int id = itemUnderCursor ? itemUnderCursor->data(Qt::UserRole + 1).toInt() : -1;
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    if (!preview)
        return;
    // The preview is anchored at the menu's left edge, level with the pointer, and AnchorLeft
    // makes it extend to the left from there.
    const QPoint at(m_listMenu->x(), QCursor::pos().y());
    if (CKrDocument* document = KrTabsDocumentById(id)) {
        preview->SelectScreen(m_listMenu->x());
        // The document has to be set before ReloadLayouts, which collects the layouts of the
        // document the preview holds.
        preview->SetDocument(document);
        preview->ReloadLayouts();
        preview->SetAnchorPoint(at);
        preview->SetAnchor(AnchorLeft);
        preview->UpdateVisibleCount(0);
        if (m_tabBar)
            m_tabBar->RefreshLayoutPictures(document);
    }
    preview->SetListMode(false);
    preview->Show(at, m_listMenu->width());
}

void CKrDrawingTabCtrl::OnExpansionMenuTriggered(QListWidgetItem* itemUnderCursor)
{
    // The menu closes before the switch, and its aboutToHide resets m_listShown. The list is
    // hidden, not deleted, so the item stays valid for the id read below.
    if (m_documentList) {
        m_documentList->hide();
        m_listMenu->hide();
    }
    if (itemUnderCursor && m_tabBar)
        m_tabBar->SwitchToDocument(itemUnderCursor->data(Qt::UserRole + 1).toInt());
}

void CKrDrawingTabCtrl::OnExpansionBtnMenuLeave()
{
    if (CKrDrawingPreview* preview = CKrDrawingPreview::Instance())
        preview->Dismiss(true, false);
    m_listShown = !m_listShown;
}

// Sees a press on the list button while the menu is open. The flag goes from true to false here,
// back to true when the menu hides, and the click that follows finds true in ShowDocumentList and
// does not reopen the list. Without this step the same click would open it again.
bool CKrDrawingTabCtrl::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_listMenu && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if ((press->buttons() & Qt::LeftButton) && m_listButton->isVisible() &&
            m_listButton->visibleRegion().contains(m_listButton->mapFromGlobal(QCursor::pos())))
            m_listShown = !m_listShown;
    }
    return QWidget::eventFilter(object, event);
}

// --- pointer and menus ----------------------------------------------------------------------------------

bool CKrDrawingTabCtrl::IsPointerNearPreview() const
{
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    if (!preview)
        return false;
    QWidget* list = preview->GetLayoutList();
    // The list of layout names takes precedence while visible. The margin of 5 pixels bridges the
    // gap between a tab and its popup, which would otherwise vanish on the way there.
    const QRect area = list && list->isVisible() ? list->geometry() : preview->geometry();
    const int d = CKrUtils::dpiScaled(5);
    return area.adjusted(-d, -d, d, d).contains(QCursor::pos());
}

void CKrDrawingTabCtrl::leaveEvent(QEvent* event)
{
    // Decided before anything is hidden, because hiding the name list changes which rectangle
    // IsPointerNearPreview tests.
    const bool near = IsPointerNearPreview();
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    if (preview && !near)
        preview->GetLayoutList()->hide();
    if (!near) {
        qCDebug(krDocumentTabsLog) << "Outside";
        if (preview)
            preview->Dismiss(true, true);
    } else {
        qCDebug(krDocumentTabsLog) << "Inside";
    }
    QWidget::leaveEvent(event);
}

void CKrDrawingTabCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click on the tabs is left to the tab bar; this menu serves the rest of the strip.
    if (m_tabBar && m_tabBar->geometry().contains(event->pos()))
        return;
    displaySmallContextMenu();
}

// The slot name is not connected in here: displaySmallContextMenu connects the returned action,
// with the tab bar as receiver.
QAction* CKrDrawingTabCtrl::CreateAction(const QIcon& icon, const QString& sText, const char* /*sResiver*/)
{
    auto* action = new QAction(icon, sText, this);
    action->setToolTip(sText);
    return action;
}

QAction* CKrDrawingTabCtrl::CreateAction(const QString& sText, const char* /*sResiver*/)
{
    auto* action = new QAction(sText, this);
    action->setToolTip(sText);
    return action;
}

void CKrDrawingTabCtrl::displaySmallContextMenu()
{
    // The menu is built anew each time because its entries depend on the tab count and on the
    // product's features.
    delete m_smallMenu;
    m_smallMenu = new QMenu(this);
    const bool noTabs = !m_tabBar || m_tabBar->count() == 0;
    CKrResources* resources = GetKrResources();
    auto add = [this](int icon, const char* text, const char* slot) {
        QAction* action = CreateAction(CKrUtils::GetIcon(icon, 16, false),
                                       QCoreApplication::translate("CKrDrawingTabCtrl", text), slot);
        if (m_tabBar)
            connect(action, SIGNAL(triggered()), m_tabBar, slot);
        m_smallMenu->addAction(action);
        return action;
    };
    add(5, "New...", SLOT(OnNewDocument()));
    if (resources && resources->featureMechanical())
        add(6, "New with Drawing Frame...", SLOT(OnNewDocumentWithDrawingFrame()));
    add(7, "Open...", SLOT(OnOpenDocument()));
    // Without tabs there is nothing to save or close, so this entry and the next one are greyed
    // out.
    add(12, "Save All", SLOT(OnSaveAllDocuments()))->setEnabled(!noTabs);
    add(19, "Close All", SLOT(OnCloseAllDocuments()))->setEnabled(!noTabs);
    m_smallMenu->popup(QCursor::pos());
}
