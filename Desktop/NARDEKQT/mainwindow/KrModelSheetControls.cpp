/*
 * Turns clicks on status bar buttons into posted commands that move the active drawing between
 * model space and its sheets. The database is fetched anew for each click, and without one no
 * command is posted. The handlers do not switch the space themselves; SetMODELState and
 * UpdateModelSheetButtons bring the buttons in line with what the database reports.
 * UpdateModelSheetButtons must have run with the pair visible before the Model button can work,
 * because it stores the layout handle that OnMODELLAYOUTButton looks up.
 */
#include "KrModelSheetControls.h"
#include "KrCommandList.h"
#include "KrActiveDocument.h"
#include "KrCommandExpression.h"
#include "KrDocumentManager.h"
#include "KrDrawingQueries.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdError.h"
#include "OdResBuf.h"
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

namespace {
// Null without an active document, so callers test the result before each use. It is not cached,
// because the active document can change between two clicks.
OdDbDatabasePtr modelSheetDatabase()
{
    CKrDocument* document = ACTIVE_DOCUMENT();
    return document ? document->GetDatabase() : OdDbDatabasePtr();
}

// The display preference DisplayLayoutTabs; on without a profile.
bool modelSheetLayoutTabsShown()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return true;
    // A profile that throws counts like a missing one: the tabs are taken as shown, and the
    // constructor then hides the button pair.
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrPreferencesDisplay* display = profile ? profile->GetPreferences().GetDisplay() : nullptr;
        return display ? display->GetDisplayLayoutTabs() : true;
    } catch (const OdError&) {
        return true;
    }
}

// A failure inside a handler is reported on the command line; it never
// leaves the slot (the event loop would end the program).
void modelSheetReport(const QString& what)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandLine(CKrString(what));
}

// Runs a handler's body and turns whatever it throws into a command line message. The rest of the
// body is skipped, but code after this call still runs, which OnMODELButton and popupSheetMenu
// rely on.
template <class F>
void modelSheetGuarded(F&& body)
{
    try {
        body();
    } catch (const OdError& error) {
        modelSheetReport(QString(error.description()));
    } catch (const std::exception& error) {
        modelSheetReport(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        modelSheetReport(QStringLiteral("Unknown error"));
    }
}

// Posts two cancel markers, the texts (an integer after them when given)
// and the end. Layout names come from drawings of any origin: with
// `literal` the command takes them as typed, never evaluated.
void modelSheetPost(const QStringList& texts, const OdInt32* number, bool layoutActivation)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    const OdResBufPtr head = KrCommandList(2, texts, number);
    CKrExpressionParserData data;
    // Set only for the calls that carry a layout name. The mode switches send fixed command words
    // and need no literal treatment.
    if (layoutActivation) {
        data.setFlag(8, 1);
        data.setFlag(11, 1);
        data.SetLiteral(true);
    }
    services->SendCommandArgs(&data, head); // the result is released at once
}

// An id that opens to nothing gives an empty name, which callers take as "do nothing". An object
// that opens but is no layout throws instead, so callers run this inside modelSheetGuarded.
QString modelSheetLayoutName(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject(OdDb::kForRead);
    if (object.isNull())
        return QString();
    auto* layout = OdDbLayout::cast(object.get());
    if (!layout)
        throw OdError(eNotThatKindOfClass);
    return QString(layout->getLayoutName());
}

QToolButton* modelSheetButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setCheckable(true);
    // A click leaves the keyboard focus where it was, for example in the drawing or on the command
    // line.
    button->setFocusPolicy(Qt::NoFocus);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    return button;
}
} // namespace

// The sheet button's rectangle starts invalid: corners (0, 0) and (-1, -1) give width and height
// 0. UpdateModelSheetButtons takes that as "not measured yet".
CKrModelSheetControls::CKrModelSheetControls(QWidget* bar)
    : QObject(bar), m_bar(bar), m_sheetButtonGeometry(QPoint(0, 0), QPoint(-1, -1))
{
    setObjectName(QStringLiteral("CKrModelSheetControls"));
    m_modelToggleButton = modelSheetButton(bar, "MODEL", tr("MODEL"));
    connect(m_modelToggleButton, &QToolButton::toggled, this, &CKrModelSheetControls::OnMODELButton);

    m_group3Widget = new QWidget(bar);
    auto* layout = new QHBoxLayout(m_group3Widget);
    layout->setObjectName(QStringLiteral("hbox_3"));
    layout->setContentsMargins(1, 1, 1, 1);
    m_modelButton = modelSheetButton(m_group3Widget, "Model", tr("Model"));
    connect(m_modelButton, &QToolButton::toggled, this, &CKrModelSheetControls::OnMODELLAYOUTButton);
    m_sheetButton = modelSheetButton(m_group3Widget, "Sheet", QLatin1Char(' ') + tr("Sheet"));
    m_sheetButton->setIcon(CKrUtils::GetIcon(71, 16, false));
    const int iconSide = CKrUtils::dpiScaled(16);
    m_sheetButton->setIconSize(QSize(iconSide, iconSide));
    m_sheetButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Right to left puts the icon after the text; the sheet menu sets its own direction back to
    // left to right.
    m_sheetButton->setLayoutDirection(Qt::RightToLeft);
    // Connected to clicked, not toggled, so that setChecked calls from code cannot open the menu.
    connect(m_sheetButton, &QToolButton::clicked, this, &CKrModelSheetControls::popupSheetMenu);
    layout->addWidget(m_modelButton);
    layout->addWidget(m_sheetButton);
    m_group3Widget->setVisible(!modelSheetLayoutTabsShown());
}

bool CKrModelSheetControls::IsModelSpaceActive(const OdDbDatabase* database)
{
    return KrIsModelSpaceActive(database);
}

// Leaves the model layout with TILEMODE 0, leaves a sheet's viewport with SHEETMODE, and enters a
// viewport from the sheet with MODELMODE. The argument is ignored, since the database decides the
// direction and not the button's check state.
void CKrModelSheetControls::OnMODELButton(bool)
{
    modelSheetGuarded([] {
        OdDbDatabasePtr database = modelSheetDatabase();
        if (!database)
            return;
        // This test has to come first: IsModelSpaceActive is also true on the model layout, so in
        // the other order TILEMODE would never be sent.
        if (KrIsModelLayoutActive(database.get())) {
            const OdInt32 off = 0;
            modelSheetPost({QStringLiteral("._TILEMODE")}, &off, false);
        } else if (IsModelSpaceActive(database.get())) {
            modelSheetPost({QStringLiteral("._SHEETMODE")}, nullptr, false);
        } else {
            modelSheetPost({QStringLiteral("._MODELMODE")}, nullptr, false);
        }
    });
    // The toggle shows the space once the switch has happened.
    if (OdDbDatabasePtr database = modelSheetDatabase())
        SetMODELState(!IsModelSpaceActive(database.get()));
}

void CKrModelSheetControls::SetMODELState(bool paperActive)
{
    if (isSuspended() || !m_modelToggleButton)
        return;
    // The click has just unchecked the button. Checking it again without the blocker would emit
    // toggled and run OnMODELButton a second time, posting another switch.
    const QSignalBlocker blocker(m_modelToggleButton);
    m_modelToggleButton->setChecked(true);
    m_modelToggleButton->setText(paperActive ? tr("SHEET") : tr("MODEL"));
}

void CKrModelSheetControls::ShowModelSheetButtons(bool showPair)
{
    // isVisibleTo asks whether a widget would show if the bar did, so the comparison also holds
    // while the bar itself is hidden. Nothing is refreshed when both already match.
    if (m_modelToggleButton->isVisibleTo(m_bar) == !showPair && m_group3Widget->isVisibleTo(m_bar) == showPair)
        return;
    m_modelToggleButton->setVisible(!showPair);
    m_group3Widget->setVisible(showPair);
    if (showPair)
        UpdateModelSheetButtons();
}

void CKrModelSheetControls::UpdateModelSheetButtons()
{
    if (!m_modelButton->isVisibleTo(m_bar) || !m_sheetButton->isVisibleTo(m_bar))
        return;
    OdDbDatabasePtr database = modelSheetDatabase();
    if (!database)
        return;
    const bool model = KrIsModelLayoutActive(database.get());
    {
        // Without the blockers, setChecked on the model button would emit toggled and post a
        // layout activation just because the display was refreshed.
        const QSignalBlocker modelBlocker(m_modelButton);
        const QSignalBlocker sheetBlocker(m_sheetButton);
        m_modelButton->setChecked(model);
        m_sheetButton->setChecked(!model);
    }
    // The sheet button keeps the size it first had, one pixel shorter.
    if (!m_sheetButtonGeometry.isValid()) {
        // Measured once and reused for all later calls. A button 22 pixels high is stored as 21,
        // and the subtraction is not repeated on the next refresh.
        m_sheetButtonGeometry = m_sheetButton->geometry();
        m_sheetButtonGeometry.setBottom(m_sheetButtonGeometry.bottom() - 1);
    }
    m_sheetButton->setGeometry(m_sheetButtonGeometry);
    if (model) {
        if (database->getPaperSpaceId().openObject(OdDb::kForRead).isNull())
            return;
        m_sheetButton->setText(QLatin1Char(' ') + tr("Sheet"));
    }
    m_modelButton->setToolTip(tr("Model"));
    OdDbObjectPtr space = database->getModelSpaceId().openObject(OdDb::kForRead);
    const auto* record = space.isNull() ? nullptr : OdDbBlockTableRecord::cast(space.get());
    // The model space block names its own layout; the lookup by the name "Model" is used only when
    // that block cannot be opened or cast.
    const OdDbObjectId layoutId = record ? record->getLayoutId() : database->findLayoutNamed(OdString("Model"));
    // An invalid variant marks "no model layout known", and OnMODELLAYOUTButton then posts
    // nothing.
    m_modelLayoutId = layoutId.isNull() ? QVariant() : QVariant(qulonglong(OdUInt64(layoutId.getHandle())));
}

// The menu is made on the first call and emptied on later ones, so aboutToHide is connected only
// once. This happens before the database is looked up, so the menu exists, though empty, even
// without a drawing.
void CKrModelSheetControls::BuildSheetMenu(QWidget* parent)
{
    if (m_sheetMenu) {
        m_sheetMenu->clear();
    } else {
        m_sheetMenu = new QMenu(parent);
        m_sheetMenu->setObjectName(QStringLiteral("SheetMenu"));
        m_sheetMenu->setLayoutDirection(Qt::LeftToRight);
        connect(m_sheetMenu, &QMenu::aboutToHide, this, &CKrModelSheetControls::OnSheetMenuHide);
    }
    OdDbDatabasePtr database = modelSheetDatabase();
    if (!database)
        return;
    OdDbObjectPtr object = database->getLayoutDictionaryId().openObject(OdDb::kForRead);
    const auto* dictionary = object.isNull() ? nullptr : OdDbDictionary::cast(object.get());
    if (!dictionary)
        return;
    std::vector<OdDbDictionary::Entry> entries(dictionary->entries().begin(), dictionary->entries().end());
    // Case is ignored first and decides only between names otherwise equal, which gives a fixed
    // order: "plan" comes before "Site", and "A1" before "a1". Digits compare as characters, so
    // "Layout10" precedes "Layout2".
    std::sort(entries.begin(), entries.end(), [](const OdDbDictionary::Entry& a, const OdDbDictionary::Entry& b) {
        const int folded = QString(a.name).compare(QString(b.name), Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : QString(a.name) < QString(b.name);
    });
    const OdDbObjectId modelSpace = database->getModelSpaceId();
    const OdDbObjectId active = database->getActiveLayoutBTRId();
    for (const OdDbDictionary::Entry& entry : entries) {
        OdDbObjectPtr opened = entry.id.openObject(OdDb::kForRead);
        const auto* layout = opened.isNull() ? nullptr : OdDbLayout::cast(opened.get());
        // Model space has its own button and is left out here. While it is the active block, no
        // entry carries a check mark.
        if (!layout || layout->getBlockTableRecordId() == modelSpace)
            continue;
        // The menu owns its entries, so that clearing it for the next
        // popup deletes them.
        auto* action = new QAction(QString(layout->getLayoutName()), m_sheetMenu);
        // The signed cast keeps all 64 bits, and OnSetCurrentLayout casts back to the same handle:
        // 0x2F is stored as 47 and read as 47.
        action->setData(QVariant(qlonglong(OdUInt64(entry.id.getHandle()))));
        connect(action, &QAction::triggered, this, &CKrModelSheetControls::OnSetCurrentLayout);
        if (layout->getBlockTableRecordId() == active) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        m_sheetMenu->addAction(action);
    }
}

void CKrModelSheetControls::popupSheetMenu()
{
    modelSheetGuarded([this] { BuildSheetMenu(m_sheetButton); });
    // The height is needed before the menu is shown. With the button's top at y = 900 and a menu
    // 120 high, the menu opens at y = 780 and ends just above the button.
    m_sheetMenu->adjustSize();
    // The menu stands directly above the button.
    const QPoint topLeft = m_sheetButton->mapToGlobal(QPoint(0, 0));
    m_sheetMenu->popup(QPoint(topLeft.x(), topLeft.y() - m_sheetMenu->height()));
}

void CKrModelSheetControls::OnSheetMenuHide()
{
    // Clicking the checkable button flipped it before the menu opened.
    OdDbDatabasePtr database = modelSheetDatabase();
    // Without a drawing there is no layout to compare with, so the button stays as the click left
    // it.
    if (!database)
        return;
    const QSignalBlocker blocker(m_sheetButton);
    m_sheetButton->setChecked(!KrIsModelLayoutActive(database.get()));
}

void CKrModelSheetControls::OnSetCurrentLayout()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot
    // returns here.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    modelSheetGuarded([this, action] {
        OdDbDatabasePtr database = modelSheetDatabase();
        if (!database)
            return;
        const OdDbObjectId id = database->getOdDbObjectId(OdDbHandle(OdUInt64(action->data().toLongLong())));
        const QString name = modelSheetLayoutName(id);
        if (name.isEmpty())
            return;
        // The tool tip names the chosen sheet as soon as the command is posted, without waiting
        // for the layout to change.
        m_sheetButton->setToolTip(name);
        modelSheetPost({QStringLiteral("_.SHEET_CONTROL"), QStringLiteral("_ACTIVATE"), name}, nullptr, true);
    });
}

// Activates the model layout by its current name, read through the stored handle, with the same
// command that the sheet menu sends. It responds only to the model button's own signal.
void CKrModelSheetControls::OnMODELLAYOUTButton(bool)
{
    if (sender() != m_modelButton)
        return;
    modelSheetGuarded([this] {
        OdDbDatabasePtr database = modelSheetDatabase();
        if (!database || !m_modelLayoutId.isValid())
            return;
        const OdDbObjectId id = database->getOdDbObjectId(OdDbHandle(OdUInt64(m_modelLayoutId.toULongLong())));
        const QString name = modelSheetLayoutName(id);
        if (!name.isEmpty())
            modelSheetPost({QStringLiteral("_.SHEET_CONTROL"), QStringLiteral("_ACTIVATE"), name}, nullptr, true);
    });
}
