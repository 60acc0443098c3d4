/*
 * Builds the main window's status bar and keeps its toggles, annotation scale, coordinates and
 * progress display in step with the active drawing. The constructor lets CreateControls go first
 * and makes plain widgets for what is still absent, so several button pointers may stay null.
 * Later calls update the bar's own widgets and then pass the news to the entries of m_controls.
 * The flag m_suspended, set while the GUI is disabled, turns most of these calls into no-ops until
 * BeginProgress evaluates it again. While the annotation menu is open, the event filter shares its
 * keys and mouse moves with the scale list embedded in it.
 */
#include "KrStatusBar.h"
#include "KrAnnotationScaleList.h"
#include "KrCustBlockUtils.h"
#include "KrDimBoundingBoxes.h"
#include "KrObjectAnnotationContext.h"
#include "KrDocumentManager.h"
#include "KrDrawingQueries.h"
#include "KrObjectRenderer.h"
#include "KrProductStyle.h"
#include "KrQtProgressBar.h"
#include "KrStatusBarVariables.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrThreadUtils.h"
#include "KrUnitsFormatter.h"
#include "KrDatabase.h"
#include "KrUtils.h"
#include "OdDbDatabase.h"
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidgetAction>

namespace {
// The size-hint width of a label holding the text, in the label's font.
int statusBarLabelWidth(const QLabel* like, const QString& text)
{
    // A throwaway label measures the text with a label's own margins, and the visible label stays
    // untouched; it lends only its font.
    QLabel probe(text);
    probe.setFont(like->font());
    return probe.sizeHint().width();
}

QFrame* statusBarGroup(QWidget* parent, const char* layoutName)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    // Constructing the layout on the frame installs it there, which is why callers can fetch it
    // again with layout().
    auto* layout = new QHBoxLayout(frame);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setContentsMargins(1, 1, 1, 1);
    return frame;
}

// A tool button showing icon 71 right of its text (the annotation and sheet
// buttons).
void statusBarArrowButton(QToolButton* button, const QString& text)
{
    button->setText(QLatin1Char(' ') + text);
    button->setIcon(CKrUtils::GetIcon(71, 16, false));
    const int side = CKrUtils::dpiScaled(16);
    button->setIconSize(QSize(side, side));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Text beside icon puts the icon first; the right-to-left direction mirrors that, so the
    // picture lands after the text.
    button->setLayoutDirection(Qt::RightToLeft);
}
} // namespace

CKrStatusBarImpl::CKrStatusBarImpl(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("statusBar"));

    m_leftLabel = new QLabel(this);
    m_leftLabel->setObjectName(QStringLiteral("left_label"));
    m_leftLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Stretch 1 gives the label a share of the spare width, which the button groups, added with
    // stretch 0, do not take.
    addWidget(m_leftLabel, 1);

    // The controls of their own classes come first: they may make the MODEL
    // toggle, the model and sheet group and the annotation area, which the
    // bar then places instead of making plain ones.
    CreateControls();

    m_group1Frame = statusBarGroup(this, "hbox_1");
    QLayout* group1 = m_group1Frame->layout();
    m_snapButton = addToggle(group1, "SNAP", QT_TR_NOOP("Snap [F9]"), QT_TR_NOOP("Snap"));
    m_gridButton = addToggle(group1, "GRID", QT_TR_NOOP("Grid [F7]"), QT_TR_NOOP("Grid"));
    m_orthoButton = addToggle(group1, "ORTHO", QT_TR_NOOP("Ortho [F8]"), QT_TR_NOOP("Ortho"));
    addWidget(m_group1Frame, 0);

    m_group2Frame = statusBarGroup(this, "hbox_2");
    QLayout* group2 = m_group2Frame->layout();
    m_polarButton = addToggle(group2, "POLAR", QT_TR_NOOP("Polar [F10]"), QT_TR_NOOP("Polar"));
    m_esnapButton = addToggle(group2, "ESNAP", QT_TR_NOOP("ESnap [F3]"), QT_TR_NOOP("ESnap"));
    // The bit is tested once, while the bar is built. Without it m_esnap3dButton stays null, so
    // later code has to test the pointer, and setting the bit afterwards does not add the button.
    if (KrStatusBarVariables::HostInt("DEBUGMODE2", 0) & 0x800000)
        m_esnap3dButton = addToggle(group2, "3DESNAP", QT_TR_NOOP("3DESnap [F4]"), QT_TR_NOOP("3DESnap"));
    m_etrackButton = addToggle(group2, "ETRACK", QT_TR_NOOP("ETrack [F11]"), QT_TR_NOOP("ETrack"));
    // Likewise decided once: no button is made when there is no bounding box service at this
    // moment.
    if (GetKrDimBoundingBoxes())
        m_dbbButton = addToggle(group2, "DBBSHOW", QT_TR_NOOP("Dimension Bounding Box"), QT_TR_NOOP("DBB"));
    m_qinputButton = addToggle(group2, "QINPUT", QT_TR_NOOP("QInput [F12]"), QT_TR_NOOP("QInput"));
    m_cycselButton =
        addToggle(group2, "CYCLINGSELECTION", QT_TR_NOOP("Cycling Selection [CTRL+W]"), QT_TR_NOOP("Cycling Selection"));
    m_lwtButton = addToggle(group2, "LWT", nullptr, QT_TR_NOOP("LWeight"));
    // A toggle that CreateControls has made is only placed here, so that it keeps its position
    // between LWT and the buttons that follow.
    if (m_modelToggleButton)
        group2->addWidget(m_modelToggleButton);
    else
        m_modelToggleButton = addToggle(group2, "MODEL", nullptr, QT_TR_NOOP("MODEL"));
    if (CKrUtils::isDynamicUcsEnabled())
        m_dynamicCcsButton = addToggle(group2, "Dynamic CCS", nullptr, QT_TR_NOOP("Dynamic CCS"));
    m_annoMonitorButton = addToggle(group2, "ANNOMONITOR", QT_TR_NOOP("Annotation Monitor"), QT_TR_NOOP("AMonitor"));
    addWidget(m_group2Frame, 0);

    // The annotation area: its button opens the annotation scale menu.
    if (!m_group4Frame) {
        m_group4Frame = statusBarGroup(this, "hbox_4");
        m_annotationButton = new QToolButton(m_group4Frame);
        m_annotationButton->setObjectName(QStringLiteral("Annotation"));
        m_annotationButton->setFocusPolicy(Qt::NoFocus);
        statusBarArrowButton(m_annotationButton, tr("Annotation"));
        m_group4Frame->layout()->addWidget(m_annotationButton);
        m_annotationScaleLabel = new QLabel(m_group4Frame);
        m_annotationScaleLabel->setObjectName(QStringLiteral("right_label"));
        m_annotationScaleLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        // The text is read as markup, so a literal "<" or "&" in a scale name has to be escaped
        // before it is set.
        m_annotationScaleLabel->setTextFormat(Qt::RichText);
        m_group4Frame->layout()->addWidget(m_annotationScaleLabel);
        m_annotationMenu = new QMenu(this);
        m_annotationMenu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        m_annotationMenu->setLayoutDirection(Qt::LeftToRight);
    }
    // This wiring stands outside the block above because it also serves a menu, button and label
    // that CreateControls made.
    if (m_annotationMenu) {
        m_annotationMenu->installEventFilter(this);
        connect(m_annotationMenu, &QMenu::triggered, this, &CKrStatusBarImpl::OnAnnotationActionClicked);
        connect(m_annotationMenu, &QMenu::aboutToHide, this, &CKrStatusBarImpl::OnAnnotationMenuHide);
    }
    if (m_annotationButton)
        connect(m_annotationButton, &QToolButton::clicked, this, &CKrStatusBarImpl::popupAnnotationScaleListWidget);
    // This helper is deleted by hand in the destructor; it works on the label, which belongs to
    // the frame.
    if (m_annotationScaleLabel)
        m_annotationScaleLabelControl = new CKrAnnotationScaleLabel(m_annotationScaleLabel);
    addWidget(m_group4Frame, 0);

    // The model and sheet buttons, shown while the drawing windows show no
    // layout tabs.
    if (!m_group3Widget) {
        m_group3Widget = new QWidget(this);
        auto* group3 = new QHBoxLayout(m_group3Widget);
        group3->setObjectName(QStringLiteral("hbox_3"));
        group3->setContentsMargins(1, 1, 1, 1);
        m_modelButton = new QToolButton(m_group3Widget);
        m_modelButton->setObjectName(QStringLiteral("Model"));
        m_modelButton->setText(tr("Model"));
        m_modelButton->setFocusPolicy(Qt::NoFocus);
        group3->addWidget(m_modelButton);
        m_sheetButton = new QToolButton(m_group3Widget);
        m_sheetButton->setObjectName(QStringLiteral("Sheet"));
        m_sheetButton->setFocusPolicy(Qt::NoFocus);
        statusBarArrowButton(m_sheetButton, tr("Sheet"));
        group3->addWidget(m_sheetButton);
    }
    // The signal is sent only under the custom context menu policy, which the loop further down
    // gives to these two buttons.
    for (QToolButton* b : {m_modelButton, m_sheetButton})
        if (b)
            connect(b, &QWidget::customContextMenuRequested, this, &CKrStatusBarImpl::DisplayContextMenu);
    addWidget(m_group3Widget, 0);
    m_group3Widget->setVisible(!KrStatusBarVariables::DisplayLayoutTabs());

    // The coordinate read-out, at least as wide as the sample.
    m_coordinatesLabel = new QLabel(this);
    m_coordinatesLabel->setObjectName(QStringLiteral("right_label"));
    m_coordinatesLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    // This is just the starting width; SetText raises it when a longer text arrives.
    m_coordinatesLabel->setMinimumWidth(statusBarLabelWidth(m_coordinatesLabel, CoordinatesSample()));
    addPermanentWidget(m_coordinatesLabel, 1);

    // Made without a parent; addWidget below makes it a child of the bar, which then deletes it.
    m_progressBar = new CKrQtProgressBar;
    CKrSystemServices* services = GetKrSystemServices();
    // Only the dark themes get a style sheet; in the others, and without services, the bar keeps
    // the look of the application style.
    if (services && services->GetColorTheme() >= 2)
        m_progressBar->setStyleSheet(QStringLiteral("QProgressBar {    border: 1px solid black;    border-radius: 0px;"
                                                    "    color: white;    text-align: center;"
                                                    "    background: transparent;}"
                                                    "QProgressBar::chunk{    background-color: %1;}")
                                         .arg(KrProductStyle::GetQuorelColor(0).name()));
    m_progressBar->setRange(0, 100);
    // Hidden until BeginProgress swaps it with the coordinate read-out.
    m_progressBar->hide();
    m_progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_progressBar->setFocusPolicy(Qt::NoFocus);
    m_progressBar->setAlignment(Qt::AlignCenter);
    addWidget(m_progressBar, 1);

    // The search goes through nested frames too, so it reaches the buttons in the groups. A button
    // that is not checkable ignores setChecked and does not send toggled, on which the wiring
    // below depends. Buttons added to the bar after this point have to be made checkable
    // separately.
    for (QToolButton* b : findChildren<QToolButton*>())
        b->setCheckable(true);
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_snapButton, m_gridButton, m_orthoButton, m_polarButton, m_esnapButton, m_etrackButton, m_esnap3dButton,
             m_lwtButton, m_modelToggleButton, m_dynamicCcsButton, m_modelButton, m_sheetButton, m_coordinatesLabel,
             m_qinputButton, m_cycselButton, m_annotationButton, m_dbbButton, m_annoMonitorButton})
        if (w)
            w->setContextMenuPolicy(Qt::CustomContextMenu);

    // The toggles run their slots; most have a context menu.
    const struct
    {
        // Null for a toggle that was not made, such as 3DESNAP without its debug bit; the loop
        // skips such a row.
        QToolButton* button;
        void (CKrStatusBarImpl::*slot)(bool);
        // False leaves the context menu request unconnected here, although the button has the
        // custom policy.
        bool menu;
    } wiring[] = {{m_snapButton, &CKrStatusBarImpl::OnSNAPButton, true},
                  {m_gridButton, &CKrStatusBarImpl::OnGRIDButton, true},
                  {m_orthoButton, &CKrStatusBarImpl::OnORTHOButton, true},
                  {m_polarButton, &CKrStatusBarImpl::OnPOLARButton, true},
                  {m_esnapButton, &CKrStatusBarImpl::OnENTSNAPButton, true},
                  {m_esnap3dButton, &CKrStatusBarImpl::On3DENTSNAPButton, true},
                  {m_dbbButton, &CKrStatusBarImpl::OnDBBButton, true},
                  {m_etrackButton, &CKrStatusBarImpl::OnENTTRACKButton, true},
                  {m_qinputButton, &CKrStatusBarImpl::OnDYNButton, true},
                  {m_dynamicCcsButton, &CKrStatusBarImpl::OnDYNCCSButton, false},
                  {m_lwtButton, &CKrStatusBarImpl::OnLWTButton, true},
                  {m_cycselButton, &CKrStatusBarImpl::OnCYCSELButton, true},
                  {m_annoMonitorButton, &CKrStatusBarImpl::OnANNOMONITORButton, false}};
    for (const auto& w : wiring) {
        if (!w.button)
            continue;
        // The toggled signal also follows a change made by code, not just a click, so a refresh
        // that must not run the slot has to block the button's signals.
        connect(w.button, &QToolButton::toggled, this, w.slot);
        if (w.menu)
            connect(w.button, &QWidget::customContextMenuRequested, this, &CKrStatusBarImpl::DisplayContextMenu);
    }
    connect(m_coordinatesLabel, &QWidget::customContextMenuRequested, this, &CKrStatusBarImpl::DisplayContextMenu);
    setFocusPolicy(Qt::NoFocus);
}

CKrStatusBarImpl::~CKrStatusBarImpl()
{
    // The controls go first, while the bar's child widgets still exist; Qt deletes those only in
    // the base class destructor, after this body.
    m_controls.clear();
    delete m_annotationScaleLabelControl;
}

// Makes one toggle and appends it to the group. The texts arrive as untranslated literals that
// QT_TR_NOOP marked for the translation tools, and tr looks them up here. A null toolTip means
// none, but text is required.
QToolButton* CKrStatusBarImpl::addToggle(QLayout* layout, const char* name, const char* toolTip, const char* text)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    if (toolTip)
        b->setToolTip(tr(toolTip));
    b->setText(tr(text));
    // Without focus a click on the toggle does not take the keyboard away from the widget in use.
    b->setFocusPolicy(Qt::NoFocus);
    // The layout moves the button from the bar to the frame it manages, so hiding the group's
    // frame hides the button with it.
    layout->addWidget(b);
    return b;
}

// Gives each window one bar: the first call makes and installs it, and later calls find it again.
// Only direct children count, so a bar deeper inside the window is not mistaken for the window's
// own. A null window gives null.
CKrStatusBarImpl* CKrStatusBarImpl::ForMainWindow(QMainWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* bar = window->findChild<CKrStatusBarImpl*>(QString(), Qt::FindDirectChildrenOnly))
        return bar;
    auto* bar = new CKrStatusBarImpl(window);
    window->setStatusBar(bar);
    return bar;
}

void CKrStatusBarImpl::AddControls(CKrStatusBarControls* controls)
{
    // Null is dropped here, which lets the loops over m_controls call each entry without a test.
    if (controls)
        m_controls.emplace_back(controls);
}

QString CKrStatusBarImpl::GetStatusText() const { return m_leftLabel->text(); }

CKrString CKrStatusBarImpl::GetText(bool left) const
{
    return CKrString(left ? m_leftLabel->text() : m_coordinatesLabel->text());
}

void CKrStatusBarImpl::SetText(const CKrString& text, bool left)
{
    if (m_suspended)
        return;
    if (left) {
        // The first control that returns true has taken the text. The plain label then keeps its
        // former text, and GetText and GetStatusText, which read the label, do not see the new
        // one.
        for (const auto& controls : m_controls)
            if (controls->SetStatusText(text))
                return;
        m_leftLabel->setText(text);
        return;
    }
    // The read-out widens for a longer text and never narrows, so that the
    // bar does not jump while the cursor moves.
    const QString shown = text;
    const int width = statusBarLabelWidth(m_coordinatesLabel, shown);
    // The actual width is compared, not the minimum. With a label 140 wide, a text needing 150
    // raises the minimum to 150, and a later one needing 120 leaves it there.
    if (m_coordinatesLabel->width() < width)
        m_coordinatesLabel->setMinimumWidth(width);
    m_coordinatesLabel->setText(shown);
}

// Only 1 gives a label, the coordinate read-out; any other number gives null.
QLabel* CKrStatusBarImpl::GetLabel(int which) { return which == 1 ? m_coordinatesLabel : nullptr; }

void CKrStatusBarImpl::SetCoordinates(const OdGePoint3d& point, bool relativeAllowed, const OdGePoint3d* secondPoint)
{
    if (m_suspended)
        return;
    CKrDocument* document = KrStatusBarVariables::ActiveDocument();
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    // Without an active drawing the read-out keeps its last text.
    if (!database)
        return;
    // The drawing's own units; a drawing of another kind formats with the
    // defaults.
    OdStaticRxObject<CKrUnitsFormatter> units;
    units.SetKrDatabase(dynamic_cast<CKrDatabase*>(database.get()));
    // A relative display needs all three: COORDS at 2, the caller's consent and a second point.
    // With point (1,2,0) and second point (4,6,0) it shows the difference 3,4,0.
    const bool relative = KrStatusBarVariables::HostInt("COORDS", 1) == 2 && relativeAllowed && secondPoint;
    const OdGePoint3d value = relative ? OdGePoint3d() + (*secondPoint - point) : point;
    OdString text;
    units.PointToString(text, value, relative, -1, -1, ',');
    SetText(CKrString(QString(text)), false);
}

// ---------------------------------------------------------------------------
// Progress

void CKrStatusBarImpl::BeginProgress(const CKrString& caption)
{
    // Widgets may be touched only on the main thread, so a call from another thread is dropped,
    // not queued.
    if (!KrThreadUtils::IsMainThread())
        return;
    // Assigned in both directions: a bar that UpdateFromDocument suspended comes back to life here
    // once the GUI is enabled.
    m_suspended = !CKrTestUtils::IsGUIEnabled();
    if (m_suspended)
        return;
    {
        // The inner block ends the signal blocker and the update lock before the caption is set.
        const QSignalBlocker blocker(this);
        const CKrSceneUpdateLocker lock;
        // The two widgets trade places. SetCoordinates still writes to the hidden label meanwhile,
        // which does no harm to the progress display.
        m_coordinatesLabel->hide();
        m_progressBar->reset();
        m_progressBar->show();
        m_progressOn = true;
    }
    SetText(caption, true);
}

void CKrStatusBarImpl::SetProgress(double percent)
{
    if (!KrThreadUtils::IsMainThread() || m_suspended)
        return;
    const CKrSceneUpdateLocker lock;
    // In the range 0 to 100 a value of 99.9 shows as 99 and 100.5 as 100, while Qt ignores 101 and
    // leaves the bar where it was.
    m_progressBar->setValue(int(percent)); // truncated toward zero
}

void CKrStatusBarImpl::EndProgress()
{
    if (!KrThreadUtils::IsMainThread() || m_suspended)
        return;
    {
        const QSignalBlocker blocker(this);
        const CKrSceneUpdateLocker lock;
        m_progressBar->hide();
        m_coordinatesLabel->show();
        // A single space replaces the caption; the read-out is blanked the same way below and
        // fills again with the next SetCoordinates.
        SetText(CKrString(QStringLiteral(" ")), true);
        m_progressOn = false;
    }
    SetText(CKrString(QStringLiteral(" ")), false);
}

// ---------------------------------------------------------------------------
// Refresh and visibility

void CKrStatusBarImpl::UpdateFromDocument(CKrDocument* document)
{
    if (m_suspended)
        return;
    // Once set here, the flag ends later calls at the first test, without asking for the GUI state
    // again.
    if (!CKrTestUtils::IsGUIEnabled()) {
        m_suspended = true;
        return;
    }
    CKrDocument* active = KrStatusBarVariables::ActiveDocument();
    // News from a drawing in the background must not change the bar, which shows the active one.
    if (!document || document != active)
        return;
    if (OdDbDatabase* database = document->GetDatabase().get()) {
        CKrDimBoundingBoxes* boxes = GetKrDimBoundingBoxes();
        if (m_dbbButton) {
            // Without the blocker setChecked would send toggled and run OnDBBButton, as if the
            // user had clicked, during a mere refresh.
            const QSignalBlocker blocker(m_dbbButton);
            m_dbbButton->setChecked(boxes && boxes->IsAvailable(database) && boxes->IsShown(database));
            m_dbbButton->setVisible(boxes != nullptr);
        }
        // Paper space is active on a sheet unless one of its viewports is
        // current.
        SetMODELState(!KrIsModelSpaceActive(database));
        // The annotation area: the scale shown anew, the area disabled while
        // an annotative block is edited.
        if (m_annotationButton) {
            // Hiding a menu that is open also runs OnAnnotationMenuHide, through aboutToHide.
            if (m_annotationMenu)
                m_annotationMenu->hide();
            refreshAnnotationScale();
            bool enabled = true;
            if (CKrCustBlockUtils* blocks = CKrCustBlockUtils::Get()) {
                if (blocks->IsInBlockEditor(document)) {
                    const OdDbObjectPtr block = KrGetActiveBlockId(database).openObject();
                    enabled = !CKrObjectAnnotationContext::IsAnnotative(block.get());
                }
            }
            m_group4Frame->setEnabled(enabled);
        }
        // The toggles from their variables, in this order; POLAR is only
        // cleared by ORTHO, never set here.
        bool state = false;
        // The return value tells whether there is a state to show; when it is false, the button
        // stays as it was.
        if (KrStatusBarVariables::ToggleState("ORTHO", state)) {
            setChecked("ORTHO", state);
            if (state)
                setChecked("POLAR", false);
        }
        for (const char* name : {"GRID", "SNAP", "LWT", "QINPUT", "CYCLINGSELECTION", "Dynamic CCS", "ANNOMONITOR"})
            if (KrStatusBarVariables::ToggleState(name, state))
                setChecked(name, state);
    }
    // The controls hear of the document even when it has no database and the block above was
    // skipped.
    for (const auto& controls : m_controls)
        controls->UpdateFromDocument(document);
    if (KrStatusBarVariables::ActiveDocument())
        refreshAnnotationScale();
}

void CKrStatusBarImpl::refreshAnnotationScale()
{
    // A drawing the scale cannot be read of (an object of the selection
    // that is no entity) leaves the label as it is.
    try {
        // The text is computed before onUpdateScaleValue is entered, so a failure to read it
        // cannot leave a half-changed label. Only OdError is absorbed; other exceptions pass on to
        // the caller.
        onUpdateScaleValue(GetCurrentAnnotationScaleText());
    } catch (const OdError&) {
    }
}

void CKrStatusBarImpl::EnableButtons(bool show)
{
    if (m_suspended)
        return;
    const bool tabs = KrStatusBarVariables::DisplayLayoutTabs();
    // When hiding, the groups go first, and when showing they come last, so the buttons inside
    // change while their group is out of sight and do not appear or vanish one by one.
    if (!show) {
        m_group1Frame->hide();
        m_group2Frame->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_snapButton, m_gridButton, m_orthoButton, m_polarButton,
                                                      m_esnapButton, m_esnap3dButton, m_etrackButton, m_qinputButton,
                                                      m_cycselButton, m_lwtButton, m_coordinatesLabel})
        if (w)
            w->setVisible(show);
    // The service is asked for again, because the button may outlast it.
    if (m_dbbButton)
        m_dbbButton->setVisible(show && GetKrDimBoundingBoxes());
    // The MODEL toggle and the model and sheet group exclude each other: with layout tabs the
    // toggle shows, without them the group does, and with show false neither.
    m_modelToggleButton->setVisible(show && tabs);
    // The status text and its tooltip are dropped in both directions, on showing as well as on
    // hiding.
    m_leftLabel->clear();
    m_leftLabel->setToolTip(QString());
    m_group3Widget->setVisible(show && !tabs);
    if (show) {
        m_group1Frame->show();
        m_group2Frame->show();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_group4Frame, m_annotationButton, m_annotationScaleLabel})
        w->setVisible(show);
    if (m_annoMonitorButton)
        m_annoMonitorButton->setVisible(show);
    // The product text comes from the status text's control.
    for (const auto& controls : m_controls)
        controls->EnableButtons(show);
}

// Only passes the wish on; the visibility of the bar's own group follows the layout tabs setting
// in the constructor and in EnableButtons.
void CKrStatusBarImpl::ShowModelSheetButtons(bool show)
{
    for (const auto& controls : m_controls)
        controls->ShowModelSheetButtons(show);
}

// The bar keeps no record of the space itself; UpdateFromDocument works it out from the drawing
// and the controls display it.
void CKrStatusBarImpl::SetMODELState(bool paperSpace)
{
    if (m_suspended)
        return;
    for (const auto& controls : m_controls)
        controls->SetMODELState(paperSpace);
}

// Renews the annotation scale and lets the controls react. The toggles are not read again here;
// that is the work of UpdateFromDocument.
void CKrStatusBarImpl::RefreshAfterSysVarChange(OdDbDatabase* database)
{
    if (m_suspended || !KrThreadUtils::IsMainThread())
        return;
    if (m_annotationButton && KrStatusBarVariables::ActiveDocument())
        refreshAnnotationScale();
    for (const auto& controls : m_controls)
        controls->RefreshAfterSysVarChange(database);
}

// ---------------------------------------------------------------------------
// Events

bool CKrStatusBarImpl::event(QEvent* event)
{
    // The icon was fetched once at construction, so it is fetched again when the style changes.
    // The pointer is still null for a style change that arrives early in construction.
    if (event->type() == QEvent::StyleChange && m_annotationButton)
        m_annotationButton->setIcon(CKrUtils::GetIcon(71, 16, false));
    return QStatusBar::event(event);
}

bool CKrStatusBarImpl::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_annotationButton || watched != m_annotationMenu)
        return QStatusBar::eventFilter(watched, event);
    // The kinds of the menu's entries (their data): 0 the scale list, 1
    // "Scale list...", 4 "Automatically add scale to annotative entities".
    const auto kindOf = [](const QAction* action) { return action ? action->data().toInt() : -1; };
    QWidget* list = m_scaleListAction ? m_scaleListAction->defaultWidget() : nullptr;
    QAction* active = m_annotationMenu->activeAction();
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool down = key == Qt::Key_Down || key == Qt::Key_Tab;
        const bool up = key == Qt::Key_Up || key == Qt::Key_Backtab;
        // With nothing highlighted, Down or Tab starts at the scale list. Since active is now the
        // list's action, of kind 0, the same key press runs on to the test below and is handed to
        // the list.
        if (!active && m_scaleListAction && down) {
            m_annotationMenu->setActiveAction(m_scaleListAction);
            active = m_scaleListAction;
        }
        // Enter on the list picks its current row. Returning true keeps the key from the menu,
        // which would otherwise act on the entry as a whole.
        if (active && kindOf(active) == 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (list)
                QMetaObject::invokeMethod(list, "ActivateCurrentItem");
            return true;
        }
        // An action without data also reads as 0, like the scale list, so a new menu entry needs a
        // number of its own. No active action gives -1.
        const int kind = kindOf(active);
        // The keys enter the list going down from entry 4 or up from entry 1, and inside the list
        // both directions stay with it. Any other move is left to the menu.
        if (list && active && ((kind == 4 && down) || (kind == 1 && up) || (kind == 0 && (up || down)))) {
            list->setFocus();
            return QApplication::sendEvent(list, event);
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // An open popup menu receives presses made outside it as well, so a press on the button
        // arrives here and its global position has to be mapped to the button.
        const QPoint at = m_annotationButton->mapFromGlobal(mouse->globalPos());
        if (m_annotationButton->rect().contains(at) && (mouse->buttons() & Qt::LeftButton))
            m_annotationButtonPressed = true;
        break;
    }
    case QEvent::MouseMove:
        // The pointer has moved to an ordinary entry: the list loses its selection and the menu
        // takes back the focus that a key may have given to the list, then highlights the entry
        // again.
        if (list && active && kindOf(active) != 0) {
            QMetaObject::invokeMethod(list, "ClearSelection");
            m_annotationMenu->setFocus();
            m_annotationMenu->setActiveAction(active);
            active->hover();
        }
        break;
    default:
        break;
    }
    // Whatever was not returned above goes on to the menu as usual, including the mouse events,
    // which are only observed here.
    return QStatusBar::eventFilter(watched, event);
}
