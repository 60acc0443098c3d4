// The title bars of the old palettes and the table of the palettes the
// program knows by their class or object name.
#include "KrOldPaletteWidget.h"
#include "KrPaletteTitleBarStyle.h"
#include "KrPreferences.h"
#include "KrProductStyle.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "KrUtils.h"
#include "KrVerticalLabel.h"
#include <QCursor>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// One row of the known-palette table: a content class or an object name,
// and a command, a file pair or a kernel icon.
struct OldTitleKnownPalette
{
    // When set, this is matched with QObject::inherits, so a content class derived from the named
    // one matches too.
    const char* contentClass; // null: objectName is tested
    // Compared with the object name of the palette, not with that of its content.
    const char* objectName;
    // Looked up among the item definitions of the MAIN group, and reached only if the row has
    // neither a file pair nor a kernel icon.
    const char* command;
    // This field alone decides whether the file pair is used, so a row that sets it needs
    // lightFile as well.
    const char* darkFile;
    const char* lightFile;
    // 0 means that the row has no kernel icon.
    int kernelIcon;
};

// UpdateIcon reads the rows from the top and stops at the first match. A row for a derived class
// therefore has to stand before a row for its base class.
const OldTitleKnownPalette oldTitleKnownPalettes[] = {
    {"CKrPropertiesWindow", nullptr, "ID_PROPERTIES_TOGGLE", nullptr, nullptr, 0},
    {"CKrMatrixToolbar", nullptr, nullptr, ":/images/svg_icons/dark/matrixtoolbar/tool_matrix.svg",
     ":/images/svg_icons/light/matrixtoolbar/tool_matrix.svg", 0},
    {"CKrDlgLightList", nullptr, nullptr, ":/images/svg_icons/dark/command/Lighting.svg",
     ":/images/svg_icons/light/command/Lighting.svg", 0},
    {"CKrDlgCloudStorage", nullptr, nullptr, nullptr, nullptr, 74},
    {nullptr, "CloudCommenting", nullptr, nullptr, nullptr, 75},
    {"CKrDlgDesignResources", nullptr, "ID_DESIGNRESOURCES_TOGGLE", nullptr, nullptr, 0},
    {"CKrWidget3DFindIt", nullptr, "ID_3DFINDIT", nullptr, nullptr, 0},
    {nullptr, "BlockLibrary", "ID_BLOCKLIBRARY", nullptr, nullptr, 0},
    {"CKrDlgXRef", nullptr, "ID_REFERENCES_II", nullptr, nullptr, 0},
    {"CKrDlgParameters", nullptr, "ID_PARAMETERS", nullptr, nullptr, 0},
    {"CKrDlgDrawingRecovery", nullptr, "ID_RECOVERY_MANAGER", nullptr, nullptr, 0},
    {"CKrDlgLayerManagerPalette", nullptr, "ID_LAYER", nullptr, nullptr, 0},
    {"CKrDlgToolPalette", nullptr, "ID_TOOLSPALETTE", nullptr, nullptr, 0},
    {nullptr, "CKrNotificationPalette", "ID_NOTIFICATIONSPALETTE", nullptr, nullptr, 0},
};

// Returns null when the system services are not there, and UpdateIcon then leaves the icon alone.
CKrUI* oldTitleUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

// Dark icons need both a reachable display preference and a colour scheme of 2 or more. If a link
// in the chain from services to profile to display is missing, the light icons are used.
bool oldTitleDarkIcons()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
    CKrPreferencesDisplay* display = profile ? profile->GetPreferences().GetDisplay() : nullptr;
    return display && KrPaletteColorScheme() >= 2;
}
} // namespace

void KrSetOldPaletteMenuRunner(KrOldPaletteMenuRunner runner) { KrSetPaletteMenuRunner(runner); }

// ---------------------------------------------------------------------------
// The vertical strip

OldCKrPaletteTitleBarWidget::OldCKrPaletteTitleBarWidget(OldCKrPaletteWidget* palette)
    : QFrame(palette), m_palette(palette)
{
    // TitleBarWidth reads this width back, and the collapse arithmetic of the palette depends on
    // it, so the strip must not stretch with the layout.
    setFixedWidth(CKrUtils::dpiScaled(m_stripWidth));
    setObjectName(QStringLiteral("CKrPaletteTitleBarWidget"));
    m_titleLabel = new CKrVerticalLabel(this);

    const int bw = CKrUtils::dpiScaled(m_buttonWidth);
    const int bh = CKrUtils::dpiScaled(m_buttonHeight);
    m_pinButton = new QPushButton(this);
    m_pinButton->setFixedSize(bw + CKrUtils::dpiScaled(2), bh + CKrUtils::dpiScaled(4));
    m_pinButton->setIconSize(QSize(bw + CKrUtils::dpiScaled(4), bh + CKrUtils::dpiScaled(4)));
    // A click flips the checked state by itself. UpdateAutohideButton later sets it from the
    // palette's real state, so the button follows the palette and not the click.
    m_pinButton->setCheckable(true);
    m_pinButton->setFlat(true);
    m_pinButton->setToolTip(tr("Auto-hide Palette"));
    // Without focus on the button, pinning the palette does not take the keyboard away from the
    // content.
    m_pinButton->setFocusPolicy(Qt::NoFocus);
    // This policy turns a right click into customContextMenuRequested, which opens the strip's own
    // menu.
    m_pinButton->setContextMenuPolicy(Qt::CustomContextMenu);

    m_closeButton = new QPushButton(this);
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    m_closeButton->setText(QString());
    m_closeButton->setMaximumSize(bw, bh);
    m_closeButton->setFlat(true);
    m_closeButton->setToolTip(tr("Close Palette"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setMaximumSize(bw, bh);
    m_iconLabel->setScaledContents(true);

    // From the top: close, pin, then a stretch that pushes the title and the icon to the lower end
    // of the strip.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_closeButton);
    layout->addSpacing(1);
    layout->addWidget(m_pinButton);
    layout->addStretch();
    layout->addWidget(m_titleLabel);
    layout->addSpacing(2);
    layout->addWidget(m_iconLabel);

    // The strip's own window title carries the text: the palette sets it, and this signal passes
    // it on to the vertical label.
    connect(this, &QWidget::windowTitleChanged, this, &OldCKrPaletteTitleBarWidget::onWindowTitleChanged);
    connect(m_pinButton, &QPushButton::clicked, this, &OldCKrPaletteTitleBarWidget::onToggleAutohideState);
    connect(m_pinButton, &QWidget::customContextMenuRequested, this,
            &OldCKrPaletteTitleBarWidget::onAutohideButtonContextMenuRequested);
    connect(m_closeButton, &QPushButton::clicked, palette, &QWidget::close);
}

OldCKrPaletteTitleBarWidget::~OldCKrPaletteTitleBarWidget() = default;

void OldCKrPaletteTitleBarWidget::onWindowTitleChanged(const QString& title) { m_titleLabel->setText(title); }

// The icon is just stored here. It appears when UpdateIcon next runs, which showEvent does.
void OldCKrPaletteTitleBarWidget::SetCustomIcon(const QIcon& icon)
{
    m_hasCustomIcon = true;
    m_icon = icon;
}

void OldCKrPaletteTitleBarWidget::UpdateAutohideButton(bool on)
{
    m_pinButton->setIcon(KrPalettePinIcon(on));
    m_pinButton->setChecked(on);
    // The tool tip names what a click would do, not the present state: with auto-hide on it offers
    // OFF.
    m_pinButton->setToolTip(on ? tr("Auto-hide OFF") : tr("Auto-hide ON"));
}

// Picks the strip's icon. A custom icon comes first, then the first matching table row; a palette
// that matches neither keeps the label as it is.
void OldCKrPaletteTitleBarWidget::UpdateIcon()
{
    const QSize p(CKrUtils::dpiScaled(16), CKrUtils::dpiScaled(16));
    CKrUI* ui = oldTitleUI();
    CKrUIGroup* main = ui ? ui->GetGroup(CKrString(QStringLiteral("MAIN"))) : nullptr;
    // This test and the one for the content come before the custom icon, so without them the label
    // does not change even when a custom icon has been set.
    if (!main)
        return;
    QWidget* content = m_palette->GetContent();
    if (!content)
        return;
    const bool dark = oldTitleDarkIcons();
    if (m_hasCustomIcon) {
        m_iconLabel->setPixmap(m_icon.pixmap(p, QIcon::Normal, QIcon::Off));
        return;
    }
    for (const OldTitleKnownPalette& row : oldTitleKnownPalettes) {
        const bool match = row.contentClass ? content->inherits(row.contentClass)
                                            : m_palette->objectName() == QLatin1String(row.objectName);
        if (!match)
            continue;
        // The sources are tried in a fixed order: file pair, kernel icon, command. The first one
        // present in the row is used, with no fallback to the next.
        if (row.darkFile) {
            m_iconLabel->setPixmap(QPixmap(QString::fromLatin1(dark ? row.darkFile : row.lightFile)));
        } else if (row.kernelIcon) {
            m_iconLabel->setPixmap(CKrUtils::GetIcon(row.kernelIcon, 16, false).pixmap(p, QIcon::Normal, QIcon::Off));
        } else if (CKrUIItemDefinitionCollection* definitions = main->GetItemDefinitions()) {
            if (CKrUIItemDefinition* definition = definitions->Find(CKrString(QString::fromLatin1(row.command))))
                m_iconLabel->setPixmap(
                    definition->GetIcon(CKrUtils::GetToolbarsIconSize()).pixmap(p, QIcon::Normal, QIcon::Off));
        }
        // The search ends at the matching row even if its command has no definition. The label
        // then keeps its former picture.
        return;
    }
}

void OldCKrPaletteTitleBarWidget::ApplyStyle() { KrApplyPaletteTitleBarStyle(this, m_pinButton, m_closeButton); }

void OldCKrPaletteTitleBarWidget::paintEvent(QPaintEvent* event)
{
    // The shared painter returns false when it has not drawn the strip, and the frame's normal
    // painting takes over.
    if (!KrPaintPaletteTitleBar(this))
        QFrame::paintEvent(event);
}

void OldCKrPaletteTitleBarWidget::showEvent(QShowEvent* event)
{
    // Icon and style are renewed at each show, so a content set later or a changed colour scheme
    // is picked up then.
    UpdateIcon();
    ApplyStyle();
    QFrame::showEvent(event);
}

// Builds the pin button's menu anew for each request, since its entries depend on whether the
// palette floats, shares tabs or is docked at a side.
void OldCKrPaletteTitleBarWidget::onAutohideButtonContextMenuRequested(const QPoint& pos)
{
    auto* menu = new QMenu(tr("Auto-hide"), this);
    m_menu = menu;
    QAction* autohide = new QAction(tr("Auto-hide"), menu);
    QAction* autohideAll = new QAction(tr("Auto-hide All"), menu);
    QAction* dockLeft = new QAction(tr("Dock Left"), menu);
    QAction* dockRight = new QAction(tr("Dock Right"), menu);
    QAction* close = new QAction(tr("Close"), menu);

    const bool floating = m_palette->isFloating();
    QMainWindow* window = m_palette->mainWindow();
    // A palette without a main window has no tab partners and counts as alone.
    const bool alone = !window || window->tabifiedDockWidgets(m_palette).isEmpty();
    const Qt::DockWidgetArea area = window ? window->dockWidgetArea(m_palette) : Qt::NoDockWidgetArea;
    const bool dockedLeft = !floating && area == Qt::LeftDockWidgetArea;
    const bool dockedRight = !floating && area == Qt::RightDockWidgetArea;

    // The two auto-hide entries exclude each other: a floating or single palette gets the first, a
    // tabbed one the second. Both call the same toggle, and just the fitting one is added to the
    // menu below.
    autohide->setEnabled(floating || alone);
    autohideAll->setEnabled(!floating && !alone);
    for (QAction* action : {autohide, autohideAll}) {
        action->setCheckable(true);
        action->setChecked(m_palette->IsAutohideEnabled());
        connect(action, &QAction::triggered, this, &OldCKrPaletteTitleBarWidget::onToggleAutohideState);
    }
    dockLeft->setEnabled(!dockedLeft);
    dockRight->setEnabled(!dockedRight);
    connect(menu, &QMenu::aboutToHide, this, &OldCKrPaletteTitleBarWidget::onAboutToHideContextMenu);
    connect(dockLeft, &QAction::triggered, this, &OldCKrPaletteTitleBarWidget::onDropLeft);
    connect(dockRight, &QAction::triggered, this, &OldCKrPaletteTitleBarWidget::onDropRight);
    connect(close, &QAction::triggered, m_palette, &QWidget::close);

    menu->addAction(floating || alone ? autohide : autohideAll);
    menu->addSeparator();
    // The side where the palette is already docked is left out. A floating palette is offered both
    // sides.
    if (!dockedLeft)
        menu->addAction(dockLeft);
    if (!dockedRight)
        menu->addAction(dockRight);
    menu->addSeparator();
    menu->addAction(close);

    // Set before the menu opens and cleared by onAboutToHideContextMenu, so the palette knows
    // during that time that the pointer may be away because of the menu.
    m_palette->SetContextMenuOpen(true);
    const QPoint global = m_pinButton->mapToGlobal(pos);
    KrRunPaletteMenu(menu, global);
    // deleteLater waits for the event loop, so that a triggered action can finish before the menu
    // and its actions go.
    menu->deleteLater();
}

void OldCKrPaletteTitleBarWidget::onAboutToHideContextMenu()
{
    m_palette->SetContextMenuOpen(false);
    const QPoint cursor = QCursor::pos();
    // If the pointer is still over the palette when the menu closes, the palette stays as it is.
    // Otherwise the leave timer has to be started by hand.
    if (m_palette->contentsRect().contains(m_palette->mapFromGlobal(cursor)))
        return;
    QWidget* content = m_palette->GetContent();
    // In wrapper mode the content lies outside the palette's own rectangle and needs a test of its
    // own.
    if (m_palette->IsContentInWrapper() && content && content->contentsRect().contains(content->mapFromGlobal(cursor)))
        return;
    m_palette->StartLeaveTimer();
}

void OldCKrPaletteTitleBarWidget::onToggleAutohideState() { m_palette->ToggleAutohideState(); }

namespace {
// Docks the palette at the given side and brings its tab to the front. If its parent is not a main
// window nothing happens.
void oldTitleDrop(OldCKrPaletteWidget* palette, Qt::DockWidgetArea area)
{
    QMainWindow* window = qobject_cast<QMainWindow*>(palette->parentWidget());
    if (!window)
        return;
    // The area is assigned before floating is switched off, so the palette docks at the new side
    // and not at its former place.
    window->addDockWidget(area, palette);
    if (palette->isFloating())
        palette->setFloating(false);
    palette->raise();
}
} // namespace

void OldCKrPaletteTitleBarWidget::onDropLeft() { oldTitleDrop(m_palette, Qt::LeftDockWidgetArea); }

void OldCKrPaletteTitleBarWidget::onDropRight() { oldTitleDrop(m_palette, Qt::RightDockWidgetArea); }

// ---------------------------------------------------------------------------
// Switching title bars

void OldCKrPaletteWidget::UseVerticalTitleBar()
{
    // An existing strip is kept with its state. The steps below run for a newly created one.
    if (m_verticalTitleBar)
        return;
    // The two title bars exclude each other, so the horizontal one goes before the strip is made.
    removeHorizontalTitleBar();
    m_verticalTitleBar = new OldCKrPaletteTitleBarWidget(this);
    m_verticalTitleBar->UpdateAutohideButton(m_autohideEnabled);
    setFeatures(QDockWidget::DockWidgetFeatures(15));
    // arrange puts the strip in place, as the dock widget's title bar or in a body of its own when
    // it stands on the right.
    arrange();
    // removeVerticalTitleBar deletes the strip with all it shows, so the close state, the custom
    // icon and the title are kept in the palette and handed to each new strip here.
    if (!m_closeEnabled)
        m_verticalTitleBar->CloseButton()->setEnabled(false);
    if (m_hasCustomIcon)
        m_verticalTitleBar->SetCustomIcon(m_icon);
    m_verticalTitleBar->setWindowTitle(windowTitle());
}

void OldCKrPaletteWidget::UseHorizontalTitleBar()
{
    // The frame is created once and kept until removeHorizontalTitleBar. A repeated call changes
    // nothing, not even the place of the bar.
    if (m_horizontalTitleBar)
        return;
    if (m_verticalTitleBar) {
        // Leaving strip mode goes in order: stop the timers so that no late open or close arrives,
        // switch auto-hide off, bring the content back from the wrapper, open the palette if it is
        // still collapsed, and delete the strip last, because the earlier steps still use it.
        m_enterTimer.stop();
        m_leaveTimer.stop();
        m_autohideEnabled = false;
        m_verticalTitleBar->UpdateAutohideButton(false);
        emit autohideStateChanged(false);
        SetContentInWrapper(false);
        if (m_collapsed)
            Expand();
        removeVerticalTitleBar();
    }
    auto* frame = new QFrame(this);
    // The style sheets below select the frame by this name, so the label and the buttons inside do
    // not inherit its border.
    frame->setObjectName(QStringLiteral("CKrHorizontalTitlebarWidget"));
    frame->setFrameStyle(QFrame::Box);
    frame->setLineWidth(1);
    if (KrPaletteColorScheme() < 2)
        frame->setStyleSheet(QStringLiteral("QFrame#CKrHorizontalTitlebarWidget {background-color:silver; color: "
                                            "black; border: 1px solid gray; }"));
    else
        frame->setStyleSheet(QStringLiteral("QFrame#CKrHorizontalTitlebarWidget {background-color: %1; color: %2; "
                                            "border: 1px solid black; border-bottom: 0px; }")
                                 .arg(KrProductStyle::GetQuorelColor(1).name(), KrProductStyle::GetQuorelColor(7).name()));
    auto* label = new QLabel(frame);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setText(windowTitle());
    const QSize buttonMax(CKrUtils::dpiScaled(16), CKrUtils::dpiScaled(16));
    auto* floatButton = new QPushButton(frame);
    floatButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton, nullptr, this));
    auto* closeButton = new QPushButton(frame);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    for (QPushButton* button : {floatButton, closeButton}) {
        button->setText(QString());
        button->setMaximumSize(buttonMax);
        button->setFlat(true);
    }
    connect(floatButton, &QPushButton::clicked, this, &OldCKrPaletteWidget::toggleFloating);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(label);
    layout->addStretch();
    layout->addWidget(floatButton);
    layout->addWidget(closeButton);
    m_horizontalTitleBar = frame;
    // A floating palette keeps Qt's own title bar. The hidden frame stays ready, and
    // onDockLocationChanged installs it when the palette docks at the top or bottom.
    if (!isFloating())
        setTitleBarWidget(frame);
    else
        frame->hide();
    setFeatures(QDockWidget::DockWidgetFeatures(7));
    label->setText(windowTitle());
}
