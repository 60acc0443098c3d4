// The saved-layout record of an old palette: applied by SetDockWidgetData,
// answered by GetDockWidgetData.
#include "KrActiveDocument.h"
#include "KrDocumentManager.h"
#include "KrOldPaletteWidget.h"
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTabBar>

// These three setters reach state that lives in the palette widget's file. The restore flag makes
// the docking, floating and resize handlers there return early, and the live-state flag decides
// whether GetDockWidgetData measures the windows or returns the stored record.
void KrOldPaletteSetLayoutRestore(bool on);
void KrOldPaletteSetLiveStateValid(bool on);
void KrOldPaletteRememberSide(int area, int width);

namespace {
// A floating record whose position lies on no screen, or whose size is
// below 1, would give a palette that is shown but cannot be seen or
// grabbed: it is centred on the main window's screen, and a missing size
// takes the palette's minimum size hint.
QRect oldStateReachableGeometry(const QWidget* palette, const QWidget* window, const DockWidgetData& data)
{
    QSize size(data.w, data.h);
    // minimumSizeHint can be invalid, with negative sizes, so it is raised to 1 by 1 first. A
    // record of 0 by 300 with a hint of 120 by 80 becomes 120 by 300.
    const QSize hint = palette->minimumSizeHint().expandedTo(QSize(1, 1));
    if (size.width() < 1)
        size.setWidth(hint.width());
    if (size.height() < 1)
        size.setHeight(hint.height());
    QRect geometry(QPoint(data.x, data.y), size);
    bool onScreen = false;
    // A partial overlap with one screen is enough to keep the recorded position. The task bar area
    // does not count, since availableGeometry leaves it out.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(geometry))
            onScreen = true;
    if (!onScreen) {
        QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen)
            geometry.moveCenter(screen->availableGeometry().center());
    }
    return geometry;
}
} // namespace

void OldCKrPaletteWidget::SetDockWidgetData(const DockWidgetData& data, bool visible)
{
    // Without content nothing is applied and the record is not kept either.
    if (!m_content)
        return;
    // The earlier value is put back at the end, so a call made inside a larger restore does not
    // end that restore.
    const bool restoring = IsLayoutRestoreInProgress();
    KrOldPaletteSetLayoutRestore(true);
    QMainWindow* window = mainWindow();

    Qt::DockWidgetArea area = Qt::DockWidgetArea(data.dockpos);
    const int allowed = int(allowedAreas());
    // A position with bits outside the allowed areas falls back to the last area. With left and
    // right allowed (1 | 2 = 3), a recorded 4 gives 4 & ~3 = 4 and is refused. This must run
    // before m_lastArea is cleared below.
    if (data.dockpos < 0 || (data.dockpos & ~allowed) != 0 || (data.dockpos == 0 && allowed != 0))
        area = Qt::DockWidgetArea(m_lastArea);

    // Back to a plain palette.
    SetContentInWrapper(false);
    if (m_verticalTitleBar)
        removeVerticalTitleBar();
    removeHorizontalTitleBar();
    setTitleBarWidget(nullptr);
    m_autohideEnabled = m_contextMenuOpen = m_collapsed = m_pointerInside = m_geometryChanging = false;
    m_reallyHidden = m_contentPopupOpen = m_autohideDisabled = m_pressedOnTitle = m_pullInsidePending = false;
    m_lastArea = 0;
    m_docking = m_modeSwitching = m_reenablePinAfterPaint = m_dragPending = false;
    m_enterTimer.stop();
    m_leaveTimer.stop();
    m_collapsedWidth = 0;
    if (m_resizeHandler) {
        m_resizeHandler->SetEnabled(false);
        if (m_wrapper)
            m_wrapper->unsetCursor();
    }
    // Both saved geometries work on m_layoutConstraints, so they are restored before that
    // container is cleared.
    if (m_paletteGeometry->IsStored())
        m_paletteGeometry->RestoreNow();
    if (m_contentGeometry->IsStored())
        m_contentGeometry->RestoreNow();
    m_layoutConstraints.clear();

    // From here until a paint outside a restore, GetDockWidgetData answers with this record,
    // because the windows have not yet taken their final sizes.
    KrOldPaletteSetLiveStateValid(false);
    m_storedRecord = data;

    const bool sides = allowed & (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    const bool sideArea = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    // A floating palette gets the strip if it may dock at a side at all, a docked one only if its
    // area is a side. Otherwise the horizontal bar is used, and a floating palette then falls back
    // to Qt's own title bar.
    if ((data.floating && sides) || (!data.floating && sideArea)) {
        UseVerticalTitleBar();
        setExtraFeature(StripOnRight, area == Qt::RightDockWidgetArea);
    } else {
        UseHorizontalTitleBar();
        if (data.floating)
            setTitleBarWidget(nullptr);
    }

    updateGeometry();
    m_lastArea = data.floating ? 0 : int(area);
    // A floating record is also added to its area first, so the main window knows the palette
    // before setFloating takes it out.
    if (window && area != Qt::NoDockWidgetArea)
        window->addDockWidget(area, this);
    setFloating(data.floating);
    // The sizes the palette is given: the record's, or for a floating
    // palette those of the reachable geometry.
    int recordW = data.w;
    int recordH = data.h;
    if (data.floating) {
        const QRect geometry = oldStateReachableGeometry(this, window, data);
        setGeometry(geometry);
        recordW = geometry.width();
        recordH = geometry.height();
    }
    // Marks the coming show as part of the layout. Without it setVisible could take the show for a
    // request to open a collapsed palette.
    NoteLayoutShow();

    setVisible(visible);
    if (!visible || data.floating)
        emit tabified(false);
    else
        TabifyInArea(area);
    NoteLayoutShow();

    if (m_verticalTitleBar) {
        // Tabbed palettes share one auto-hide state: if a visible partner has it on, that wins
        // over the record's own flag.
        bool groupAutohide = false;
        if (visible && !data.floating)
            for (OldCKrPaletteWidget* other : tabifiedOthers(true))
                groupAutohide = groupAutohide || other->m_autohideEnabled;
        if (groupAutohide) {
            SetAutohide(true);
        } else {
            m_autohideEnabled = data.isautohideenabled;
            m_verticalTitleBar->UpdateAutohideButton(m_autohideEnabled);
            emit autohideStateChanged(m_autohideEnabled);
            // A docked auto-hide palette shows its content in the wrapper, while a floating one
            // keeps it inside and shrinks itself instead.
            SetContentInWrapper(m_autohideEnabled && !data.floating);
        }
        int contentWidth = data.widW;
        // A missing content width, or one wider than the palette, is derived from the palette's
        // width. With a record 300 wide and a strip of 20 the content gets 280.
        if (data.widW == 0 || data.widW > recordW)
            contentWidth = recordW - (m_contentInWrapper ? width() : TitleBarWidth());
        contentWidth = std::max(contentWidth, 0);
        if (m_contentInWrapper) {
            m_geometryChanging = true;
            // A docked auto-hide palette is restored closed. The content width is kept in
            // m_collapsedWidth for the next opening, while the wrapper itself is hidden at width
            // 0.
            m_collapsed = true;
            SaveLayoutConstraints();
            m_collapsedWidth = contentWidth;
            m_wrapper->hide();
            m_wrapper->setFixedWidth(0);
            repaint();
            m_wrapper->repaint();
            m_geometryChanging = false;
            if (data.ontop)
                repaintAround();
        } else if (m_autohideEnabled) {
            m_collapsed = true;
            SaveLayoutConstraints();
            m_collapsedWidth = contentWidth;
            m_paletteGeometry->Store(false);
            m_contentGeometry->Store(false);
            m_contentGeometry->SetFixedWidth(0);
            // What remains is the strip: a record 300 wide with 280 of content leaves 20.
            m_paletteGeometry->SetFixedWidth(std::max(recordW - m_collapsedWidth, 0));
            // With the strip on the right, the left edge moves by the hidden width so that the
            // strip stays where it was. GetDockWidgetData subtracts the same amount again.
            if (isFloating() && IsTitleStripOnRight())
                move(x() + m_collapsedWidth, y());
        } else {
            m_collapsed = false;
            m_paletteGeometry->Store(false);
            m_contentGeometry->Store(false);
            // The fixed sizes make the layout take the record's widths, and the scheduled restores
            // then give the palette and its content their former limits back.
            m_paletteGeometry->SetFixedWidth(std::max(recordW, 0));
            m_contentGeometry->SetFixedWidth(contentWidth);
            m_paletteGeometry->ScheduleRestore();
            m_contentGeometry->ScheduleRestore();
        }
    } else {
        // There is no auto-hide without the strip, and here the height is what the record has to
        // enforce.
        m_autohideEnabled = false;
        emit autohideStateChanged(false);
        SetContentInWrapper(false);
        m_paletteGeometry->Store(false);
        m_paletteGeometry->SetFixedHeight(std::max(recordH, 0));
        m_paletteGeometry->ScheduleRestore();
    }

    if (m_verticalTitleBar && isVisible()) {
        const bool docked = !isFloating();
        // The front tab sets the size for its group and for the remembered side width. A tab
        // behind it takes its size from the group instead, in the branch below.
        if (data.ontop) {
            raise();
            if (docked && !m_collapsed) {
                // In wrapper mode the palette itself is just the strip, so the wrapper's width is
                // added to get the full docked width.
                const int current = width() + (m_contentInWrapper ? m_wrapper->width() : 0);
                KrOldPaletteRememberSide(area == Qt::LeftDockWidgetArea ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea,
                                         current);
                for (OldCKrPaletteWidget* other : tabifiedOthers(true)) {
                    if (m_collapsed) {
                        other->m_collapsedWidth = m_collapsedWidth;
                    } else if (m_contentInWrapper) {
                        if (other->m_wrapper)
                            other->m_wrapper->setFixedSize(m_wrapper->size());
                    } else {
                        if (!other->m_paletteGeometry->IsStored())
                            other->m_paletteGeometry->Store(false);
                        other->m_paletteGeometry->SetFixedWidth(width());
                        other->m_paletteGeometry->SetFixedHeight(height());
                        if (!other->m_paletteGeometry->HasPendingRestore())
                            other->m_paletteGeometry->ScheduleRestore();
                    }
                }
            }
        } else if (docked) {
            const QList<OldCKrPaletteWidget*> group = tabifiedOthers(true);
            if (!group.isEmpty()) {
                OldCKrPaletteWidget* partner = group.last();
                const int groupWidth = paletteGroupWidth(partner, othersInArea(area).size());
                if (m_collapsed) {
                    m_collapsedWidth = groupWidth;
                } else if (m_contentInWrapper) {
                    m_wrapper->setFixedSize(groupWidth, partner->height());
                } else {
                    if (!m_paletteGeometry->IsStored())
                        m_paletteGeometry->Store(false);
                    m_paletteGeometry->SetFixedWidth(groupWidth);
                    m_paletteGeometry->SetFixedHeight(partner->height());
                    if (!m_paletteGeometry->HasPendingRestore())
                        m_paletteGeometry->ScheduleRestore();
                }
            }
        }
    }
    // Set directly, because onCheckIfReallyInvisible does nothing during a restore. A check
    // already queued by setVisible then finds the flag set and sends no signals.
    m_reallyHidden = !isVisible();
    KrOldPaletteSetLayoutRestore(restoring);
}

DockWidgetData OldCKrPaletteWidget::GetDockWidgetData() const
{
    DockWidgetData data;
    GetDockWidgetData(data);
    return data;
}

void OldCKrPaletteWidget::GetDockWidgetData(DockWidgetData& data) const
{
    // Without content the caller's record is left as it was.
    if (!m_content)
        return;
    if (!IsLiveStateValid()) {
        data = m_storedRecord;
        return;
    }
    data.x = x();
    data.y = y();
    data.w = width();
    data.h = height();
    data.widW = m_content->width();
    data.widH = m_content->height();
    data.floating = isFloating();
    data.dockpos = int(currentArea());
    if (m_verticalTitleBar) {
        if (m_contentInWrapper) {
            // The record describes the opened palette even when it is closed: a strip of 20 with
            // 280 hidden is saved as w 300 and widW 280, which SetDockWidgetData splits again.
            if (m_collapsed) {
                data.w = width() + m_collapsedWidth;
                data.widW = m_collapsedWidth;
            } else if (m_wrapper) {
                data.w = width() + m_wrapper->width();
            }
        } else if (m_collapsed) {
            if (currentArea() == Qt::RightDockWidgetArea || IsTitleStripOnRight())
                data.x -= m_collapsedWidth;
            data.w = width() + m_collapsedWidth;
            data.widW = m_collapsedWidth;
        }
        // While auto-hide is disabled, the recorded setting is reported instead of the momentary
        // one.
        data.isautohideenabled = m_autohideDisabled ? m_storedRecord.isautohideenabled : m_autohideEnabled;
    }
    data.visible = isVisible();
    // The tab position is likewise taken from the record, provided the palette has not been
    // floated or docked elsewhere since.
    if (m_autohideDisabled && data.floating == m_storedRecord.floating && data.dockpos == m_storedRecord.dockpos) {
        data.ontop = m_storedRecord.ontop;
        data.docktabindex = m_storedRecord.docktabindex;
        return;
    }
    data.ontop = !isWindow() && IsShownOnScreen();
    data.docktabindex = -1;
    QMainWindow* window = mainWindow();
    if (!window)
        return;
    // QMainWindow tags its dock tabs with the address of the dock widget, so the palette's tab is
    // found by comparing numbers. If no tab matches, docktabindex stays -1 and ontop keeps the
    // visibility test's result.
    const quint64 self = quint64(reinterpret_cast<quintptr>(this));
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabData(i).toULongLong() == self) {
                data.docktabindex = i;
                data.ontop = i == bar->currentIndex();
                return;
            }
        }
    }
}
