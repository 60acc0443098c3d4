// Auto-hide of the old palettes: the wrapper, collapse and expand, the
// enter and leave timers and the resize band on the wrapper's free edge.
#include "KrActiveDocument.h"
#include "KrDocumentManager.h"
#include "KrOldPaletteWidget.h"
#include "KrPaletteTitleBarStyle.h"
#include "KrPreferences.h"
#include "KrProductStyle.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "QWinHost.h"
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

namespace {
// Yields null when the services or the active profile is missing, so the delay helpers below must
// test the result before reading a setting.
CKrPreferencesDisplay* oldHideDisplay()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
    return profile ? profile->GetPreferences().GetDisplay() : nullptr;
}

// Falls back to 300 when there are no display preferences. Both the setting and the fallback pass
// through TimerModifier, so the timer may run with a different number than the one stored.
int oldHideShowDelay()
{
    CKrPreferencesDisplay* display = oldHideDisplay();
    return CKrUtils::TimerModifier(display ? display->GetDisplayPaletteShowDelay() : 300);
}

int oldHideHideDelay()
{
    CKrPreferencesDisplay* display = oldHideDisplay();
    return CKrUtils::TimerModifier(display ? display->GetDisplayPaletteHideDelay() : 800);
}

// Width of the resize band on the wrapper's free edge, taken from the window's own style so that
// it matches the separators between docks. A null window gives 0, which means no band.
int oldHideSeparatorExtent(QWidget* window)
{
    return window ? window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window) : 0;
}

// Walks up the parent chain starting at the object itself, so an object counts as its own
// ancestor. Callers that want strict descendants must exclude that case first.
bool oldHideHasAncestor(QObject* object, QObject* ancestor)
{
    for (QObject* o = object; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

// Clamps by a save state's recorded limits (the maximum wins over a larger
// minimum).
void oldHideClamp(const OldCKrQtWidgetGeometrySaveState* record, int* w, int* h)
{
    // Without a stored record there are no limits to apply and both sizes stay as they came in.
    // Either pointer may be null to leave that dimension alone.
    if (!record || !record->IsStored() || !record->GetTarget())
        return;
    if (w)
        *w = std::min(std::max(*w, record->MinimumWidth()), record->MaximumWidth());
    if (h)
        *h = std::min(std::max(*h, record->MinimumHeight()), record->MaximumHeight());
}
} // namespace

// ---------------------------------------------------------------------------
// Switching auto-hide

void OldCKrPaletteWidget::applyAutohideFlag(bool on)
{
    m_autohideEnabled = on;
    if (m_verticalTitleBar)
        m_verticalTitleBar->UpdateAutohideButton(on);
    emit autohideStateChanged(on);
    // A floating palette keeps its content beside the title strip even with auto-hide on. Only a
    // docked one moves it into the wrapper.
    SetContentInWrapper(on && !isFloating());
}

void OldCKrPaletteWidget::SetAutohide(bool on) { applyAutohideFlag(on); }

void OldCKrPaletteWidget::ToggleAutohideState()
{
    const bool value = !m_autohideEnabled;
    applyAutohideFlag(value);
    // SetContentInWrapper expands a collapsed palette only when the mode really changes. A
    // floating palette was never in wrapper mode, so that call returns early and the palette would
    // stay collapsed with auto-hide off.
    if (!value && m_collapsed)
        Expand();
    if (!isDocked())
        return;
    // Tabified palettes share one state: they all take the value computed for this palette instead
    // of each flipping its own.
    for (OldCKrPaletteWidget* other : tabifiedOthers(false)) {
        other->applyAutohideFlag(value);
        if (!value && other->m_collapsed)
            other->Expand();
    }
}

void OldCKrPaletteWidget::SetAutohideDisabled(bool disabled)
{
    m_autohideDisabled = disabled;
    if (m_verticalTitleBar)
        m_verticalTitleBar->PinButton()->setEnabled(!disabled);
    // Enabling again only frees the pin button. Auto-hide itself stays off until it is switched on
    // separately.
    if (!disabled)
        return;
    m_autohideEnabled = false;
    if (m_verticalTitleBar)
        m_verticalTitleBar->UpdateAutohideButton(false);
    emit autohideStateChanged(false);
    SetContentInWrapper(false);
    // Covers the palette that was collapsed outside the wrapper, where the call above had nothing
    // to switch. It does nothing if the palette is already open.
    Expand();
}

void OldCKrPaletteWidget::SetAutohideButtonEnabled(bool enabled)
{
    if (m_verticalTitleBar)
        m_verticalTitleBar->PinButton()->setEnabled(enabled);
}

// Moves the content between the palette's own layout and the wrapper, a sibling widget that lies
// over the window beside the title strip. The palette is left only as wide as the strip while the
// wrapper holds the content.
void OldCKrPaletteWidget::SetContentInWrapper(bool on)
{
    if (on == m_contentInWrapper || !m_content || !m_verticalTitleBar || !m_wrapper)
        return;
    // Must come before m_contentInWrapper changes, because Expand picks its branch by that flag
    // and has to undo the collapse in the mode in which it was made.
    if (m_collapsed)
        Expand();
    // While this flag is set, autohideEventFilter leaves resizes of the palette and wrapper
    // unclamped, since the sizes in between are not real user sizes. The earlier value is put back
    // at the end so that a nested switch does not clear it.
    const bool switching = m_modeSwitching;
    m_modeSwitching = true;
    m_verticalTitleBar->PinButton()->setEnabled(false);
    QWidget* window = parentWidget();
    const int extent = oldHideSeparatorExtent(window);
    auto* box = static_cast<QHBoxLayout*>(m_wrapper->layout());
    if (on) {
        // The limits have to be recorded before the fixed widths below overwrite them.
        // SetGroupWrapperSize later clamps by these records.
        m_paletteGeometry->Store(false);
        m_contentGeometry->Store(false);
        int contentWidth = m_content->width();
        // Content that has no width yet gets what the strip leaves over: a palette 260 wide with a
        // strip of 20 gives 240.
        if (contentWidth == 0)
            contentWidth = width() - TitleBarWidth();
        m_contentGeometry->SetFixedWidth(0);
        m_paletteGeometry->SetFixedWidth(TitleBarWidth());
        m_contentInWrapper = true;
        arrange();
        m_content->setParent(m_wrapper);
        // The content goes on the strip's side of the wrapper's stretch, which leaves the stretch
        // as the resize band on the free edge. With the strip on the right the content comes last
        // and the band lies on the left.
        if (IsTitleStripOnRight())
            box->addWidget(m_content, 1);
        else
            box->insertWidget(0, m_content, 1);
        // The band is added to the content's width, so content of 240 and a separator of 4 make a
        // wrapper of 244. The content is later fixed at 244 - 4 = 240 again.
        m_wrapper->setFixedSize(contentWidth + extent, height());
        setExtraFeature(ContentInWrapper1 | ContentInWrapper2, true);
        QPalette colours = m_wrapper->palette();
        colours.setColor(QPalette::Window, palette().color(QPalette::Window));
        m_wrapper->setPalette(colours);
        if (m_resizeHandler)
            m_resizeHandler->SetEnabled(true);
        if (isVisible()) {
            // Changing the parent hides a widget in Qt, so the content needs its own show and does
            // not appear with the wrapper alone.
            m_content->show();
            m_wrapper->show();
            m_wrapper->raise();
        }
        if (!m_collapsed) {
            PlaceWrapper();
            m_wrapper->setFixedHeight(height());
            m_contentGeometry->SetFixedWidth(m_wrapper->width() - extent);
        }
    } else {
        m_contentInWrapper = false;
        if (m_resizeHandler) {
            m_resizeHandler->SetEnabled(false);
            m_wrapper->unsetCursor();
        }
        setExtraFeature(ContentInWrapper1 | ContentInWrapper2, false);
        // Read before the content leaves the wrapper, because its width is fixed to 0 a few lines
        // further down and this value is needed to size both widgets afterwards.
        const int contentWidth = m_content->width();
        box->removeWidget(m_content);
        m_content->setParent(nullptr);
        m_contentGeometry->SetFixedWidth(0);
        arrange();
        m_content->show();
        m_paletteGeometry->SetFixedWidth(width() + contentWidth + 1);
        m_contentGeometry->SetFixedWidth(contentWidth + 1);
        m_paletteGeometry->ScheduleRestore();
        m_contentGeometry->ScheduleRestore();
        m_wrapper->hide();
    }
    m_modeSwitching = switching;
    m_reenablePinAfterPaint = true;
    repaint();
}

// ---------------------------------------------------------------------------
// Collapse and expand

void OldCKrPaletteWidget::repaintAround()
{
    QMainWindow* window = mainWindow();
    if (!window)
        return;
    // Picks the side opposite to this palette. Visible docked palettes there are repainted with
    // their children, then the window and the active document's widget, so that no stale image of
    // the wrapper remains.
    const Qt::DockWidgetArea other =
        currentArea() == Qt::RightDockWidgetArea ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea;
    for (OldCKrPaletteWidget* palette : window->findChildren<OldCKrPaletteWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (palette != this && palette->isVisible() && !palette->isFloating() && window->dockWidgetArea(palette) == other &&
            palette->IsShownOnScreen()) {
            palette->repaint();
            for (QWidget* child : palette->findChildren<QWidget*>())
                child->repaint();
        }
    window->repaint();
    if (CKrDocument* document = ACTIVE_DOCUMENT())
        if (CKrDocumentWindow* documentWindow = document->GetDocumentWindow())
            if (QWidget* widget = documentWindow->GetWidget())
                widget->repaint();
}

// Remembers the current width in m_collapsedWidth and takes the content away, leaving the title
// strip. In wrapper mode the wrapper is hidden and the palette keeps its size. Otherwise the
// palette itself shrinks. A second call returns at once, which protects the remembered width from
// being replaced by 0.
void OldCKrPaletteWidget::Collapse()
{
    if (!m_verticalTitleBar || !m_content || m_collapsed)
        return;
    // Saved and put back instead of simply cleared, so a collapse inside another geometry change
    // does not end the outer one early.
    const bool changing = m_geometryChanging;
    m_geometryChanging = true;
    m_collapsed = true;
    // Has to precede the zero widths below: a layout's size constraint can impose a minimum on its
    // widget and keep it from shrinking to nothing.
    SaveLayoutConstraints();
    if (m_contentInWrapper) {
        const bool shown = IsShownOnScreen();
        m_collapsedWidth = m_wrapper->width();
        // Hidden as well: what it covered (the drawing) shows and paints
        // again, which a wrapper merely narrowed to nothing does not make
        // happen.
        m_wrapper->hide();
        m_wrapper->setFixedWidth(0);
        repaint();
        m_wrapper->repaint();
        if (shown)
            repaintAround();
    } else {
        m_collapsedWidth = m_content->width();
        m_paletteGeometry->Store(false);
        m_contentGeometry->Store(false);
        m_contentGeometry->SetFixedWidth(0);
        // A floating palette 260 wide with content of 240 shrinks to the 20 of its strip. With the
        // strip on the right it also moves from x 100 to x 340, so the strip stays where the user
        // sees it. Expand reverses both steps.
        m_paletteGeometry->SetFixedWidth(width() - m_collapsedWidth);
        if (isFloating() && IsTitleStripOnRight())
            move(x() + m_collapsedWidth, y());
    }
    m_geometryChanging = changing;
}

// Reverses Collapse using m_collapsedWidth, so it acts only on a collapsed palette. m_collapsed is
// cleared first because PlaceWrapper refuses to work while it is set.
void OldCKrPaletteWidget::Expand()
{
    if (!m_verticalTitleBar || !m_content || !m_collapsed)
        return;
    const bool changing = m_geometryChanging;
    m_geometryChanging = true;
    m_collapsed = false;
    RestoreLayoutConstraints();
    if (m_contentInWrapper) {
        m_wrapper->setFixedWidth(m_collapsedWidth);
        PlaceWrapper();
        if (isVisible()) {
            m_wrapper->show();
            m_wrapper->raise();
        }
        repaint();
    } else {
        m_paletteGeometry->SetFixedWidth(m_collapsedWidth + width());
        m_contentGeometry->SetFixedWidth(m_collapsedWidth);
        if (isFloating() && IsTitleStripOnRight())
            move(x() - m_collapsedWidth, y());
        m_paletteGeometry->ScheduleRestore();
        m_contentGeometry->ScheduleRestore();
    }
    m_geometryChanging = changing;
}

void OldCKrPaletteWidget::SaveLayoutConstraints()
{
    // A filled map means the constraints are already saved. Saving again would record
    // SetNoConstraint as the original value and lose the real one.
    if (!m_layoutConstraints.isEmpty() || !m_content)
        return;
    for (QLayout* layout : m_content->findChildren<QLayout*>()) {
        m_layoutConstraints.insert(layout, layout->sizeConstraint());
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    }
}

void OldCKrPaletteWidget::RestoreLayoutConstraints()
{
    if (m_layoutConstraints.isEmpty())
        return;
    // Goes through the layouts that exist now, not the map's keys, so a layout deleted while the
    // palette was collapsed is not touched. One added since then has no entry and keeps its
    // constraint.
    if (m_content)
        for (QLayout* layout : m_content->findChildren<QLayout*>()) {
            const auto found = m_layoutConstraints.constFind(layout);
            if (found != m_layoutConstraints.constEnd())
                layout->setSizeConstraint(found.value());
        }
    m_layoutConstraints.clear();
}

void OldCKrPaletteWidget::PlaceWrapper()
{
    if (!m_content || !m_contentInWrapper || m_collapsed || !m_wrapper)
        return;
    // The wrapper sits against the inner side of the strip. A strip at x 0 and 20 wide puts it at
    // x 20, while a right-hand strip at x 980 with a wrapper of 244 puts it at x 736.
    const int x = IsTitleStripOnRight() ? this->x() - m_wrapper->width() : this->x() + width();
    m_wrapper->move(x, y());
    m_wrapper->setFixedHeight(height());
    m_contentGeometry->SetFixedWidth(m_wrapper->width() - oldHideSeparatorExtent(parentWidget()));
}

// Fits a requested size to the limits of this palette and of its tabified partners that are in
// wrapper mode, and hands the result back through size. Width is clamped and applied only when the
// sender is the wrapper. For any other sender only the height is adjusted, and nothing is resized
// here.
void OldCKrPaletteWidget::SetGroupWrapperSize(QWidget* sender, QSize& size, bool force)
{
    if (!m_content || !m_contentInWrapper)
        return;
    int w = size.width();
    int h = size.height();
    const bool fromWrapper = sender == m_wrapperObject.data();
    const int extent = oldHideSeparatorExtent(parentWidget());
    const auto clampBy = [&](OldCKrPaletteWidget* palette) {
        if (fromWrapper) {
            // The palette's limits cover strip and content together. With a strip of 20, a band of
            // 4 and w 300, they are tested against 320, then the content's limits against 296. A
            // content maximum of 250 gives a wrapper of 254.
            w += palette->TitleBarWidth();
            oldHideClamp(palette->m_paletteGeometry, &w, &h);
            w -= palette->TitleBarWidth();
            // The content is the wrapper less its resize band: its own
            // limits hold for it, not for the band.
            w -= extent;
            oldHideClamp(palette->m_contentGeometry, &w, &h);
            w += extent;
        } else {
            oldHideClamp(palette->m_paletteGeometry, nullptr, &h);
            oldHideClamp(palette->m_contentGeometry, nullptr, &h);
        }
    };
    clampBy(this);
    if (isDocked())
        for (OldCKrPaletteWidget* other : tabifiedOthers(false))
            if (other->m_contentInWrapper)
                clampBy(other);
    // Without force only a dimension that was really changed is set, so the resize events this
    // causes stop once the size is within the limits. The palette takes the height, and its own
    // width is kept.
    if (fromWrapper) {
        if (force || w != size.width())
            m_wrapper->setFixedWidth(w);
        if (force || h != size.height())
            resize(width(), h);
    }
    size = QSize(w, h);
}

// ---------------------------------------------------------------------------
// Timers

void OldCKrPaletteWidget::StartEnterTimer()
{
    if (!m_autohideEnabled)
        return;
    m_enterTimer.stop();
    m_leaveTimer.stop();
    const QPoint cursor = QCursor::pos();
    // Both timers are already stopped here. With the cursor over the drawing and not over the
    // strip, as when it is on a wrapper covering the view, nothing needs opening, but the pending
    // collapse stays cancelled.
    if (CKrDocument* document = ACTIVE_DOCUMENT())
        if (QWidget* view = document->GetViewWidget())
            if (view->rect().contains(view->mapFromGlobal(cursor)) && !rect().contains(mapFromGlobal(cursor)))
                return;
    m_enterTimer.start(oldHideShowDelay());
}

void OldCKrPaletteWidget::StartLeaveTimer()
{
    if (!m_autohideEnabled || m_contextMenuOpen)
        return;
    m_enterTimer.stop();
    m_leaveTimer.stop();
    m_leaveTimer.start(oldHideHideDelay());
}

void OldCKrPaletteWidget::onEnterTimeout()
{
    m_enterTimer.stop();
    if (IsLayoutRestoreInProgress() || !m_autohideEnabled)
        return;
    Expand();
    const bool docked = isDocked();
    if (docked) {
        // Partners open along with this palette, so switching tabs does not show a collapsed one.
        for (OldCKrPaletteWidget* other : tabifiedOthers(true))
            other->Expand();
    } else if (m_pressedOnTitle) {
        restartDrag();
    }
    if (docked && m_content && m_wrapper) {
        m_content->show();
        m_wrapper->show();
        m_wrapper->raise();
    }
}

void OldCKrPaletteWidget::onLeaveTimeout()
{
    m_leaveTimer.stop();
    if (IsLayoutRestoreInProgress() || !m_autohideEnabled)
        return;
    if (!isDocked()) {
        // A collapse is held back while a drag is pending. The release that ends the drag starts
        // the leave timer again in autohideEventFilter.
        if (!m_dragPending)
            Collapse();
        return;
    }
    const QList<OldCKrPaletteWidget*> group = tabifiedOthers(true);
    // The group stays open as long as one member has the pointer, an open context menu or a
    // running leave timer. In the last case that member's own timeout decides again.
    for (OldCKrPaletteWidget* other : group)
        if (other->m_pointerInside || other->m_contextMenuOpen || other->m_leaveTimer.isActive())
            return;
    Collapse();
    for (OldCKrPaletteWidget* other : group)
        other->Collapse();
}

// ---------------------------------------------------------------------------
// The event filter's auto-hide rules

bool OldCKrPaletteWidget::autohideEventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // In wrapper mode the pointer crosses from the strip to the wrapper, otherwise to the content.
    // Either counts as part of the palette: the Leave of one starts the hide delay and the Enter
    // of the other cancels it.
    QObject* watchedObject = m_contentInWrapper ? m_wrapperObject.data() : static_cast<QObject*>(m_content.data());
    const bool own = watched == this || (watchedObject && watched == watchedObject);
    if (m_verticalTitleBar && own) {
        if (type == QEvent::Enter) {
            m_pointerInside = true;
            m_contentPopupOpen = false;
            StartEnterTimer();
        } else if (type == QEvent::Leave && !m_contentPopupOpen) {
            // Moving onto an embedded QWinHost can produce a Leave although the cursor is still
            // over the palette. The host's screen rectangle is checked so that this does not start
            // the hide delay.
            QWinHost* host = watched->findChild<QWinHost*>();
            if (!host && watched == this && m_content)
                host = m_content->findChild<QWinHost*>();
            if (host && QRect(host->mapToGlobal(QPoint(0, 0)), host->size()).contains(QCursor::pos()))
                return false;
            m_pointerInside = false;
            m_contentPopupOpen = false;
            StartLeaveTimer();
        }
    }
    if (m_verticalTitleBar && !own && type == QEvent::MouseButtonRelease && m_dragPending) {
        m_dragPending = false;
        StartLeaveTimer();
    }
    // Lists and menus opened from the content can lie outside the palette. While one is open the
    // pointer counts as inside and Leave events are ignored. Closing it starts the hide delay.
    if (m_content && (m_leaveTimer.isActive() || m_pointerInside) && watched != m_content &&
        oldHideHasAncestor(watched, m_content)) {
        if (qobject_cast<QListView*>(watched)) {
            if (type == QEvent::FocusIn && !m_contentPopupOpen) {
                m_pointerInside = true;
                m_contentPopupOpen = true;
                StartEnterTimer();
            } else if (type == QEvent::FocusOut && m_contentPopupOpen) {
                m_pointerInside = false;
                m_contentPopupOpen = false;
                StartLeaveTimer();
            }
        } else if (auto* menu = qobject_cast<QMenu*>(watched)) {
            if (type == QEvent::Show && !m_contentPopupOpen) {
                m_pointerInside = true;
                m_contentPopupOpen = true;
                // Called for its side effect of stopping the leave timer, which may already be
                // running because the pointer left for the popup.
                StartEnterTimer();
            } else if (type == QEvent::Hide && m_contentPopupOpen && !qobject_cast<QMenu*>(menu->parent())) {
                // A submenu closing does not count, since its parent menu may still be open.
                m_pointerInside = false;
                m_contentPopupOpen = false;
                StartLeaveTimer();
            }
        }
    }
    if (type == QEvent::Resize && !m_modeSwitching && m_contentInWrapper && !m_collapsed &&
        (watched == this || watched == m_wrapperObject.data())) {
        auto* resize = static_cast<QResizeEvent*>(event);
        QSize size = resize->size();
        SetGroupWrapperSize(static_cast<QWidget*>(watched), size, false);
        if (size != resize->size())
            return true;
    }
    // No layout positions the wrapper within the window, so it has to be put back beside the strip
    // whenever the window moves or changes size.
    if ((type == QEvent::Move || type == QEvent::Resize) && m_contentInWrapper && parentWidget() &&
        watched == parentWidget())
        PlaceWrapper();
    return false;
}

// ---------------------------------------------------------------------------
// The wrapper

OldCKrWrapperWidget::OldCKrWrapperWidget(OldCKrPaletteWidget* palette, QWidget* parent)
    : QWidget(parent), m_palette(palette)
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // This stretch becomes the resize band. The content is placed on one side of it with a fixed
    // width, and the stretch takes the rest.
    layout->addStretch();
}

OldCKrWrapperWidget::~OldCKrWrapperWidget() = default;

void OldCKrWrapperWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    auto* window = qobject_cast<QMainWindow*>(parentWidget());
    if (!window || !m_palette)
        return;
    const int s = oldHideSeparatorExtent(window);
    const bool right = window->dockWidgetArea(m_palette) == Qt::RightDockWidgetArea;
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(window);
    // The band lies on the edge away from the strip. With s 4 and a width of 244 it covers x 0 to
    // 3 on the right side of the window and x 240 to 243 on the left.
    option.rect = right ? QRect(0, 0, s, height()) : QRect(width() - s, 0, s, height());
    option.state = window->isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    option.palette = window->palette();
    window->style()->drawPrimitive(QStyle::PE_IndicatorDockWidgetResizeHandle, &option, &painter, window);
    painter.setPen(QPen(KrPaletteColorScheme() < 2 ? QColor(137, 140, 149) : KrProductStyle::GetQuorelColor(8), 1));
    const int w = width();
    const int h = height();
    // The frame goes round the content only and stays open toward the strip, so that strip and
    // content look like one panel.
    if (right) {
        painter.drawLine(s, 0, w - 1, 0);
        painter.drawLine(s, 0, s, h - 1);
        painter.drawLine(s, h - 1, w - 1, h - 1);
    } else {
        painter.drawLine(0, 0, w - 1 - s, 0);
        painter.drawLine(w - 1 - s, 0, w - 1 - s, h - 1);
        painter.drawLine(0, h - 1, w - 1 - s, h - 1);
    }
}

// ---------------------------------------------------------------------------
// The resize band

OldCKrDockWidgetResizeHandler::OldCKrDockWidgetResizeHandler(QWidget* target, OldCKrPaletteWidget* palette,
                                                             QWidget* content)
    : QObject(content), m_target(target), m_palette(palette), m_content(content)
{
    if (target)
        target->installEventFilter(this);
}

OldCKrDockWidgetResizeHandler::~OldCKrDockWidgetResizeHandler()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

void OldCKrDockWidgetResizeHandler::hover(const QPoint& p)
{
    // Mode 1 drags the left edge and mode 2 the right. Mode 3 is inside the target with no edge to
    // drag, and 0 is outside it.
    if (m_target->isMinimized()) {
        m_mode = 3;
    } else if (m_leftEdge && p.x() <= m_margin) {
        m_mode = 1;
    } else if (!m_leftEdge && p.x() >= m_target->width() - m_margin) {
        m_mode = 2;
    } else {
        m_mode = m_target->rect().contains(p) ? 3 : 0;
    }
    // A child without its own cursor inherits its parent's, so the resize arrow set on the target
    // would show over the content too.
    for (QWidget* child : m_target->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->testAttribute(Qt::WA_SetCursor))
            child->setCursor(Qt::ArrowCursor);
    m_target->setCursor(m_mode == 1 || m_mode == 2 ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void OldCKrDockWidgetResizeHandler::drag(const QPoint& globalPos)
{
    if (m_mode == 3 || !m_palette)
        return;
    QWidget* parent = m_target->parentWidget();
    const bool window = m_target->isWindow() || !parent;
    QPoint p = window ? globalPos : parent->mapFromGlobal(globalPos);
    // Holds the pointer within the parent, so dragging beyond the window stops the edge at the
    // border.
    if (!window && !parent->rect().contains(p)) {
        p.setX(std::min(std::max(p.x(), 0), parent->width()));
        p.setY(std::min(std::max(p.y(), 0), parent->height()));
    }
    // The offsets from the press keep the edge from jumping to the pointer. A wrapper at x 100 and
    // 200 wide, pressed at 197, has a far offset of 2. Dragging to parent x 317 gives a right edge
    // of 319 and a width of 220.
    int newLeft = p.x() - m_pressPoint.x();
    int newRight = p.x() + m_farCornerOffset.x();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (QScreen* screen = QGuiApplication::screenAt(globalPos)) {
            const QRect area = screen->availableVirtualGeometry();
            newLeft = std::max(newLeft, area.left());
            newRight = std::min(newRight, area.right());
        }
    }
    QRect geometry = m_target->geometry();
    if (m_mode == 1)
        geometry.setLeft(newLeft);
    else if (m_mode == 2)
        geometry.setRight(newRight);
    geometry = geometry.normalized();
    if (geometry != m_target->geometry() && (window || parent->rect().intersects(geometry))) {
        // Only the width comes from the drag. The size goes through SetGroupWrapperSize for the
        // limits, and PlaceWrapper then sets the position, which keeps the wrapper against the
        // strip when its left edge is dragged.
        QSize size(geometry.width(), m_target->height());
        m_palette->SetGroupWrapperSize(m_target, size, true);
        m_palette->PlaceWrapper();
    }
}

bool OldCKrDockWidgetResizeHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_enabled || watched != m_target || !m_target)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
        type != QEvent::ShortcutOverride)
        return false;
    // An open popup owns the mouse, so no resize starts or continues here. A release still ends a
    // running drag, which would otherwise go on after the popup closes.
    if (QApplication::activePopupWidget()) {
        if (type == QEvent::MouseButtonRelease && m_dragging)
            m_dragging = false;
        return false;
    }
    switch (type) {
    case QEvent::MouseButtonPress: {
        if (m_target->isMaximized())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = m_target->mapFromGlobal(mouse->globalPos());
        if (!m_target->rect().adjusted(-m_margin, -m_margin, m_margin, m_margin).contains(pos) ||
            mouse->button() != Qt::LeftButton)
            return false;
        m_dragging = false;
        // Fixes the mode for the whole drag, as moves with the button held go to drag and do not
        // call hover. Mode 3 lets the press through to the target.
        hover(pos);
        m_dragging = true;
        m_pressPoint = pos;
        m_farCornerOffset = QPoint(m_target->rect().right() - pos.x(), m_target->rect().bottom() - pos.y());
        return m_mode != 3;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || m_target->isMaximized())
            return false;
        m_dragging = false;
        return m_mode != 3;
    }
    case QEvent::MouseMove: {
        if (m_target->isMaximized())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The button state is checked on each move, so a release that never arrived here still
        // ends the drag.
        m_dragging = m_dragging && (mouse->buttons() & Qt::LeftButton);
        if (m_dragging)
            drag(mouse->globalPos());
        else
            hover(m_target->mapFromGlobal(mouse->globalPos()));
        return m_mode != 3;
    }
    case QEvent::ShortcutOverride:
        // Accepting the override keeps a key pressed during the drag from triggering a shortcut.
        if (m_dragging) {
            event->accept();
            return true;
        }
        return false;
    default:
        return false;
    }
}
