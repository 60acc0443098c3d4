// What the life of documents shows: frames made, shown, enabled and
// activated for the active document, the outgoing one blanked and
// disabled, and the cursor over the drawing view.
#include "KrApplication.h"
#include "KrDocumentManagerImpl.h"
#include "KrDocumentsSupport.h"
#include "KrDocumentWindowImpl.h"
#include "KrStartupSwitches.h"
#include "KrTestUtils.h"
#include "KrUI.h"
#include <QApplication>
#include <QBackingStore>
#include <QMainWindow>
#include <QPainter>
#include <QWindow>

namespace {
CKrDocumentWindowManager* reactorWindowManager()
{
    CKrMainFrame* frame = KrDocumentsMainFrame();
    return frame ? frame->GetDocumentWindowManager() : nullptr;
}

// True only when the application object exists and was started to ignore all; without an
// application object the reactors below behave as in a normal interactive run.
bool messageBoxesHidden()
{
    CKrApplication* app = GetKrApplication();
    return app && app->GetStartupSwitches().IsIgnoreAllGiven();
}

bool embedding()
{
    CKrApplication* app = GetKrApplication();
    return app && app->GetStartupSwitches().IsEmbedding();
}

void setViewCursor(QWidget* view)
{
    CKrHostAppServices* host = KrDocumentsHost();
    // With no host services the value 1 is used, which ViewCursor turns into the arrow; only a
    // CURSORTYPE of 0 hides the cursor.
    view->setCursor(CKrDocumentManagerReactorImpl::ViewCursor(host ? host->getCURSORTYPE() : 1));
}

// The frame is taken to be the parent of the document's widget, so the result is null for a null
// document, a document without a widget or a widget that has no parent.
QWidget* documentFrame(CKrDocument* document)
{
    QWidget* window = document ? document->GetDocumentWidget() : nullptr;
    return window ? window->parentWidget() : nullptr;
}

// Repaints the status bar's drawing toggles for the document.
void refreshDocumentState(CKrDocument* document)
{
    if (auto* impl = dynamic_cast<CKrDocumentImpl*>(document))
        impl->RefreshStatusBar();
}

// Fills the window's rectangle in the main window's backing store with the
// drawing's background, so the outgoing drawing is blanked before the next
// one paints.
void blankDocumentWindow(CKrDocument* document, QWidget* window)
{
    CKrMainFrame* frame = KrDocumentsMainFrame();
    QWidget* main = frame ? frame->GetWidget() : nullptr;
    QBackingStore* store = main ? main->backingStore() : nullptr;
    // Without a visible, unminimised window there is no rectangle on screen to blank, and without
    // a paint device nothing to fill.
    if (!store || !store->paintDevice() || !window || window->isMinimized() || !window->isVisible())
        return;
    quint32 background = 0;
    if (CKrDisplayDeviceBase* device = document->GetDevice())
        background = KrColorRefFromRgb(device->GetBackgroundColor());
    // The backing store covers the whole main window, so the rectangle has to be in that window's
    // coordinates, not in those of the document's widget.
    const QRect rect(window->mapTo(main, QPoint(0, 0)), window->size());
    store->beginPaint(QRegion(rect));
    // The paint device is asked for again after beginPaint because Qt vouches for it only between
    // beginPaint and endPaint. The painter is confined to this block so that it has ended before
    // endPaint runs.
    if (QPaintDevice* device = store->paintDevice(); device && device->paintEngine()) {
        QPainter painter(device);
        painter.setClipping(false);
        painter.fillRect(rect, KrColorFromColorRef(background));
    }
    store->endPaint();
    // The fill reaches the screen only with this flush, which needs the native window handle.
    if (QWindow* native = main->windowHandle())
        store->flush(QRegion(rect), native);
}
} // namespace

void CKrDocumentManagerReactorImpl::DocumentCreated(CKrDocument* document)
{
    if (!document)
        return;
    CKrDocumentWindowManager* manager = reactorWindowManager();
    QWidget* window = document->GetDocumentWidget();
    if (manager && window) {
        // The window manager wraps the widget in a frame; icon and layout are set only if it
        // returned one.
        if (QWidget* frame = manager->AddDocumentWindow(window)) {
            frame->setWindowIcon(QApplication::windowIcon());
            if (CKrDocumentWindow* drawing = document->GetDocumentWindow())
                drawing->ArrangeWindows();
        }
    }
    QWidget* view = document->FindViewWidget();
    if (view) {
        view->setEnabled(true);
        setViewCursor(view);
    }
    if (KrDocumentsMainFrame())
        refreshDocumentState(document);
    if (view)
        view->update();
}

void CKrDocumentManagerReactorImpl::DocumentToBeDestroyed(CKrDocument* document)
{
    // The device is released here, before the destruction, while the document still has its
    // window.
    if (CKrDocumentWindow* window = document ? document->GetDocumentWindow() : nullptr)
        window->ReleaseDevice();
}

void CKrDocumentManagerReactorImpl::DocumentDestroyed(CKrDocument* document, const CKrString& /*fileName*/)
{
    CKrDocumentWindowManager* manager = reactorWindowManager();
    QWidget* window = document ? document->GetDocumentWidget() : nullptr;
    if (manager && window)
        manager->RemoveDocumentWindow(window);
}

void CKrDocumentManagerReactorImpl::DocumentToBeDeactivated(CKrDocument* document)
{
    if (!document)
        return;
    QWidget* window = document->GetDocumentWidget();
    // Blanking comes first, while the window is still shown as it was; it is skipped when message
    // boxes are hidden or the program runs embedded.
    if (!messageBoxesHidden() && !embedding())
        blankDocumentWindow(document, window);
    if (QWidget* view = document->FindViewWidget())
        view->setCursor(Qt::ArrowCursor);
    if (QWidget* frame = documentFrame(document))
        frame->setEnabled(false);
    if (!messageBoxesHidden() && reactorWindowManager())
        DeactivateDocumentWindow(document->GetDocumentWindow());
    document->Redraw();
}

void CKrDocumentManagerReactorImpl::DocumentActivated(CKrDocument* /*document*/)
{
    // The argument is ignored: the manager's active document is what gets shown, and nothing
    // happens when there is none.
    CKrDocument* active = KrDocumentsActive();
    if (!active)
        return;
    QWidget* window = active->GetDocumentWidget();
    QWidget* frame = documentFrame(active);
    if (CKrDocumentWindowManager* manager = reactorWindowManager()) {
        auto* managerObject = dynamic_cast<QObject*>(manager);
        // Showing and activating the frame would otherwise make the manager emit its own signals
        // in the middle of this activation. The blocker accepts null, for a manager that is not a
        // QObject.
        const QSignalBlocker block(managerObject);
        if (frame && !frame->isVisible() && !messageBoxesHidden()) {
            if (manager->IsTopLevelMode()) {
                frame->show();
            } else {
                CKrSystemServices* services = GetKrSystemServices();
                const int count = services ? services->GetDocumentManager().GetDocumentCount() : 0;
                QWidget* activeFrame = manager->GetActiveFrame();
                // A frame shown for the first time follows the current one: with two documents and
                // a normal-sized active frame it opens normal, with a maximised one it opens
                // maximised. A single document is maximised.
                if (count <= 1 || !activeFrame || activeFrame->isMaximized())
                    frame->showMaximized();
                else
                    frame->showNormal();
            }
        }
        manager->ActivateDocumentWindow(window);
    }
    if (frame)
        frame->setEnabled(true);
    // A document can be activated before its drawing is attached; its frame is then shown and
    // enabled, but the view is left alone.
    if (active->GetDatabase()) {
        if (QWidget* view = active->FindViewWidget()) {
            view->setEnabled(true);
            if (CKrTestUtils::IsGUIEnabled())
                view->setFocus();
            setViewCursor(view);
            if (KrDocumentsMainFrame())
                refreshDocumentState(active);
            view->update();
        }
    }
    CKrSystemServices* services = GetKrSystemServices();
    if (CKrUI* ui = services ? services->GetUI() : nullptr)
        ui->RefreshToolBars();
}
