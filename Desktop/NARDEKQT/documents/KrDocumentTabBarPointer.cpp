// What the pointer does over the drawing tabs: a left press switches to
// the tab's drawing or to the start page, a middle click closes the tab's
// drawing, and resting on a drawing tab shows, after a second, the path
// tool tip and the layout preview popup below the tab.
#include "KrDocumentTabBar.h"
#include "KrCIPRecorders.h"
#include "KrDocumentImpl.h"
#include "KrDocumentTabsSupport.h"
#include "KrUtils.h"
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

QString CKrDocumentTabBar::ShortenFolderName(const QString& name)
{
    if (name.size() < 10)
        return name;
    // The result has 6 + 1 + 2 = 9 characters, so it is shorter than any name that gets here.
    // "Drawings2024" becomes "Drawin~24".
    return name.left(6) + QLatin1Char('~') + name.right(2);
}

QString CKrDocumentTabBar::ToolTipPath(const QString& path)
{
    if (path.size() <= 100)
        return path;
    const QStringList parts = KrTabsPathParts(path);
    const QString separator = QDir::separator();
    // The first part stays whole and is empty for an absolute path, so the text then begins with
    // the separator. The loop stops before the last part, which keeps the file name whole too; the
    // result can therefore still exceed 100 characters.
    QString text = parts.first() + separator;
    for (int i = 1; i + 1 < parts.size(); ++i)
        text += ShortenFolderName(parts[i]) + separator;
    if (parts.size() > 1)
        text += parts.last();
    return text;
}

void CKrDocumentTabBar::mouseMoveEvent(QMouseEvent* event)
{
    QTabBar::mouseMoveEvent(event);
    const int tab = tabAt(event->pos());
    const int id = IsStartPageTab(tab) ? kStartPageId : GetDocumentIdAt(tab);
    if (id == -1)
        return;
    CKrDocument* document = KrTabsDocumentById(id);
    if (document) {
        const QString text = ToolTipPath(KrTabsDisplayPath(document));
        // Each move over a drawing tab restarts the wait, so the tool tip comes 1000 ms after the
        // last move, not after entering the tab. While a press is held the timer is only stopped.
        m_toolTipTimer->stop();
        m_toolTipText = text;
        if (tab != m_hoveredTab)
            QToolTip::hideText();
        if (!m_pressed)
            m_toolTipTimer->start(1000);
    }
    // Moves within the same tab end here, so the popup is filled and the pictures are made once
    // per entry into a tab, not on each move.
    if (tab == m_hoveredTab)
        return;
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    if (tab != -1 && preview)
        preview->GetLayoutList()->hide();
    m_hoveredTab = tab;
    if (tab >= 0 && tab <= count() && !IsStartPageTab(tab) && rect().contains(event->pos())) {
        const QRect r = tabRect(tab);
        // The anchor is the middle of the tab, one bar height and a scaled gap below its top. A
        // tab at left 200 with width 160 gives x = 280 before mapping to the screen.
        const QPoint global = mapToGlobal(QPoint(int(r.left() + 0.5 * r.width()), r.top()));
        const int h = minimumSizeHint().height() > 0 ? minimumSizeHint().height() : height();
        const QPoint anchor(global.x(), global.y() + h + CKrUtils::dpiScaled(5));
        if (id >= 0 && document && preview) {
            preview->SelectScreen(event->globalPos().x());
            preview->SetDocument(document);
            preview->ReloadLayouts();
            preview->SetAnchorPoint(anchor);
            preview->SetAnchor(AnchorBelow);
            preview->UpdateVisibleCount(0);
            RefreshLayoutPictures(document);
        }
        if (!m_pressed && preview)
            preview->Show(event->globalPos(), anchor, AnchorBelow, true, r.width());
        return;
    }
    if (preview)
        preview->Dismiss(true, false);
}

void CKrDocumentTabBar::showToolTip()
{
    CKrMainFrame* frame = KrDocumentsMainFrame();
    const bool commandLineFocused = frame && frame->IsCommandLineFocused();
    if (!commandLineFocused && !QToolTip::isVisible()) {
        const QPoint pointer = QCursor::pos();
        // The tip goes above the pointer, clear of the popup below the tab: a bar 30 high puts it
        // 61 pixels up.
        QToolTip::showText(QPoint(pointer.x(), pointer.y() - (2 * height() + 1)), m_toolTipText, this);
    }
    m_toolTipTimer->stop();
}

void CKrDocumentTabBar::leaveEvent(QEvent* event)
{
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    // A leave event with the pointer still inside the bar keeps the hovered tab, so the next move
    // on that tab does not count as a new entry. Row 0 counts as outside.
    if (!(pointer.y() != 0 && rect().contains(pointer)))
        m_hoveredTab = -1;
    m_toolTipTimer->stop();
    QTabBar::leaveEvent(event);
}

void CKrDocumentTabBar::mousePressEvent(QMouseEvent* event)
{
    int tab = m_hoveredTab;
    // -3 is left by a press that found no readable tab; the next press then finds its tab from its
    // own position instead of the last hover.
    if (tab == -3) {
        tab = tabAt(event->pos());
        m_hoveredTab = tab;
    }
    const int id = IsStartPageTab(tab) ? kStartPageId : GetDocumentIdAt(tab);
    if (id != kStartPageId && id < 0) {
        m_hoveredTab = -3;
    } else {
        CKrDocumentManagerImpl* manager = dynamic_cast<CKrDocumentManagerImpl*>(
            GetKrSystemServices() ? &GetKrSystemServices()->GetDocumentManager() : nullptr);
        if (!manager || manager->IsActivationAllowed())
            QTabBar::mousePressEvent(event);
    }
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    if (preview)
        preview->Dismiss(true, false);
    if (event->button() == Qt::LeftButton && (id == kStartPageId || id >= 0)) {
        SwitchToDocument(id);
        m_pressed = true;
    }
    if (preview)
        preview->GetShowTimer()->stop();
}

void CKrDocumentTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    QTabBar::mouseReleaseEvent(event);
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    if (preview)
        preview->Dismiss(true, false);
    // Read before the marker below replaces it, as the middle click still needs the tab. -2 equals
    // no tab index, so the next move counts as a fresh entry and can show the popup again.
    const int tab = m_hoveredTab;
    if (tab != -3)
        m_hoveredTab = -2;
    m_pressed = false;
    if (event->button() == Qt::MiddleButton && tab >= 0 && !IsStartPageTab(tab)) {
        if (preview)
            preview->Dismiss(true, false);
        CloseDocument(GetDocumentIdAt(tab));
    }
}

void CKrDocumentTabBar::contextMenuEvent(QContextMenuEvent* event)
{
    update();
    CKrDrawingPreview* preview = EnsurePreview();
    preview->Dismiss(true, false);
    preview->GetLayoutList()->hide();
    m_contextTab = tabAt(event->pos());
    m_contextId = m_contextTab == -1 ? -1 : IsStartPageTab(m_contextTab) ? kStartPageId : GetDocumentIdAt(m_contextTab);
    if (m_contextTab != -1)
        ShowContextMenu();
}

void CKrDocumentTabBar::OnTabChanged(int /*tabIndex*/)
{
    if (CKrDrawingPreview* preview = CKrDrawingPreview::Instance()) {
        preview->Dismiss(true, false);
        preview->GetLayoutList()->hide();
    }
}

void CKrDocumentTabBar::OnTabCloseRequest(int index)
{
    if (CKrDrawingPreview* preview = CKrDrawingPreview::Instance())
        preview->Dismiss(true, false);
    CloseDocument(GetDocumentIdAt(index));
}

void CKrDocumentTabBar::RefreshLayoutPictures(CKrDocument* document)
{
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    if (!preview || !document)
        return;
    preview->SetDocument(document);
    // The usage data keeps the most layouts of one drawing.
    if (CKrCIPDrawingTabsRecorder* recorder = GetDrawingTabsRecorder())
        recorder->NoteLayouts(int32_t(preview->CollectLayouts().size()));
    // The layout the drawing's window shows is pictured as it is now: its
    // stored picture is as old as the last save or layout switch, and a new
    // drawing or one read from a file has none.
    if (auto* impl = dynamic_cast<CKrDocumentImpl*>(document)) {
        // This has to come before GenerateLayoutPreviews, or the new picture would miss the set
        // collected there. A failure here does not stop the rest of the refresh.
        try {
            if (const OdDbDatabasePtr database = document->GetDatabase())
                impl->UpdateLayoutThumbnail(database->currentLayoutId());
        } catch (const OdError&) {
            // The stored pictures stay.
        }
    }
    const QMap<OdDbObjectId, QImage> pictures = preview->GenerateLayoutPreviews();
    const int index = TabIndexOfDocument(document);
    if (index >= 0) {
        // tabData() returns a copy, so the record is read, changed and written back whole. Storing
        // a new record instead would reset the id to -1 and cut the tab off from its drawing.
        CKrDocumentTabData data = tabData(index).value<CKrDocumentTabData>();
        data.pictures = pictures;
        setTabData(index, QVariant::fromValue(data));
    }
    preview->SetLayoutPictures(pictures);
}
