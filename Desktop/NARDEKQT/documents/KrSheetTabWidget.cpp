// The sheet tab widget and the tab bar's rebuild, activation and keyboard.
#include "KrSheetTabWidget.h"
#include <utility>
#include "KrDocumentsSupport.h"
#include "KrSheetTabStyle.h"
#include "KrTestUtils.h"
#include "KrVariableSources.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
int sheetTabScaled(int pixels)
{
    // Rounded, not cut off: 8 pixels at a ratio of 1.2 are 9.6 and give 10. Without an application
    // the ratio is 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return int(std::lround(pixels * ratio));
}

// Whether the profile manager has a current profile.
bool sheetTabHasProfile()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return false;
    // An OdError from the profile manager counts as having no profile, which keeps UpdateTabs from
    // rebuilding.
    try {
        return services->GetProfileManager().GetCurrentProfile() != nullptr;
    } catch (const OdError&) {
        return false;
    }
}

// The layouts of the drawing's layout dictionary in its sorted order
// (names compared without letter case, then with it).
std::vector<std::pair<QString, OdDbObjectId>> sheetTabSortedLayouts(OdDbDatabase* database)
{
    std::vector<std::pair<QString, OdDbObjectId>> out;
    if (!database)
        return out;
    OdDbObjectPtr object;
    if (database->getLayoutDictionaryId().openObject(object) != eOk)
        return out;
    const auto* dictionary = OdDbDictionary::cast(object.get());
    if (!dictionary)
        return out;
    for (const OdDbDictionary::Entry& entry : dictionary->entries())
        out.emplace_back(QString(entry.name), entry.id);
    // "layout1" and "Layout1" are equal without case, so the second comparison decides and puts
    // "Layout1" first. The order therefore does not depend on how the dictionary lists its
    // entries.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const int folded = a.first.compare(b.first, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.first < b.first;
    });
    return out;
}

// The layout of the id, or null.
OdSmartPtr<OdDbLayout> sheetTabLayout(const OdDbObjectId& id)
{
    // An id that opens as some other kind of object gives null as well, because the cast fails.
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object) != eOk)
        return OdSmartPtr<OdDbLayout>();
    return OdSmartPtr<OdDbLayout>(OdDbLayout::cast(object.get()));
}

// The layout id of a block table record, or null.
OdDbObjectId sheetTabLayoutOfBlock(const OdDbObjectId& block)
{
    OdDbObjectPtr object;
    if (block.isNull() || block.openObject(object) != eOk)
        return OdDbObjectId();
    const auto* record = OdDbBlockTableRecord::cast(object.get());
    if (!record)
        return OdDbObjectId();
    if (!record->getLayoutId().isNull())
        return record->getLayoutId();
    // A record whose layout is known only from the layout's side.
    if (OdDbDatabase* database = block.database())
        for (const auto& entry : sheetTabSortedLayouts(database))
            if (const auto layout = sheetTabLayout(entry.second); layout && layout->getBlockTableRecordId() == block)
                return entry.second;
    return OdDbObjectId();
}
} // namespace

// --- the widget ------------------------------------------------------------------------

CKrSheetTabWidget::CKrSheetTabWidget(CKrDocument* document, QWidget* parent) : QTabWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("SheetTabs"));
    m_bar = new CKrTabBar(document, this);
    // QTabWidget wants its bar replaced before any page is added. The tabs themselves are later
    // added to the bar directly, without pages.
    setTabBar(m_bar);
    setTabPosition(QTabWidget::South);
    setTabShape(QTabWidget::Triangular);
    setStyle(m_bar->GetStyle());
    setFixedHeight(GetTabBarHeight());

    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("CKrTabWidget_AddButton"));
    m_addButton->setContextMenuPolicy(Qt::CustomContextMenu);
    m_addButton->setFocusPolicy(Qt::NoFocus);
    m_addButton->setToolTip(tr("New Sheet"));
    m_addButton->setIconSize(QSize(16, 16));
    QImage image(QStringLiteral(":/images/newfiletab.png"));
    int scheme = 0;
    if (CKrSystemServices* services = GetKrSystemServices())
        scheme = services->GetColorTheme();
    if (!image.isNull() && sheetTabHasProfile() && scheme > 1)
        image.invertPixels();
    m_addButton->setIcon(QIcon(QPixmap::fromImage(image)));
    setCornerWidget(m_addButton, Qt::TopRightCorner);
    connect(m_addButton, &QToolButton::clicked, m_bar, &CKrTabBar::OnNewLayout);
    connect(m_addButton, &QToolButton::customContextMenuRequested, this,
            &CKrSheetTabWidget::onCustomContextMenuRequested);
}

CKrSheetTabWidget::~CKrSheetTabWidget() = default;

int CKrSheetTabWidget::GetTabBarHeight() const
{
    return fontMetrics().height() + sheetTabScaled(8);
}

// From here on the bar's Database() is null, so rebuilds, activations and layout lookups quietly
// do nothing until the widget is deleted.
void CKrSheetTabWidget::DetachDocument()
{
    m_document = nullptr;
    m_bar->DetachDocument();
}

void CKrSheetTabWidget::UpdateTabs()
{
    m_bar->UpdateTabs();
    FitWidth(0);
}

// With a new width of 800 and a scroll bar of 200, 585 remain: a hint of 700 gives 585 with scroll
// buttons, a hint of 500 stays 500 without. An exact fit also turns the buttons on. Without a new
// width the whole parent width counts; if nothing remains, the hint is returned with the buttons
// on.
int CKrSheetTabWidget::FitRule(int hintWidth, int parentWidth, bool hasParent, int newWidth, int scrollBarWidth,
                               bool* scrollButtons)
{
    *scrollButtons = false;
    if (!hasParent)
        return hintWidth;
    const int available = newWidth > 0 ? newWidth - 15 - scrollBarWidth : parentWidth;
    *scrollButtons = hintWidth >= available;
    return (available > 0 && available < hintWidth) ? available : hintWidth;
}

// Returns the width to use and, as a side effect, leaves the scroll buttons on or off to match it.
// The horizontal scroll bar is looked up only for a positive new width, since FitRule ignores it
// otherwise.
int CKrSheetTabWidget::ApplyWidthRule(int newWidth)
{
    int scrollBarWidth = 0;
    if (newWidth > 0 && m_document)
        if (CKrDocumentWindow* window = m_document->GetDocumentWindow())
            if (QWidget* widget = window->GetWidget())
                if (auto* bar = widget->findChild<QScrollBar*>(QStringLiteral("HorizontalScrollBar"));
                    bar && bar->isVisible())
                    scrollBarWidth = bar->width();
    // The width all tabs take, with the corner button: the widget's own
    // size hint shrinks to 200 once scroll buttons are on, which would
    // turn them off again on the second evaluation and leave tabs out of
    // reach.
    const bool buttonsBefore = m_bar->usesScrollButtons();
    m_bar->setUsesScrollButtons(false);
    int hint = m_bar->sizeHint().width();
    // isHidden() is asked because isVisible() would also be false while a parent is not yet shown,
    // and the button's width would be missing.
    if (QWidget* corner = cornerWidget(Qt::TopRightCorner); corner && !corner->isHidden())
        hint += corner->sizeHint().width();
    m_bar->setUsesScrollButtons(buttonsBefore);
    bool buttons = false;
    const int result = FitRule(hint, parentWidget() ? parentWidget()->width() : 0, parentWidget() != nullptr,
                               newWidth, scrollBarWidth, &buttons);
    m_bar->setUsesScrollButtons(buttons);
    return result;
}

void CKrSheetTabWidget::FitWidth(int width)
{
    m_bar->setUsesScrollButtons(false);
    const int first = ApplyWidthRule(width);
    setFixedWidth(first);
    // The scroll buttons change the size hint: once more.
    const int second = ApplyWidthRule(width);
    if (second != first)
        setFixedWidth(second);
}

// --- the bar ---------------------------------------------------------------------------

CKrTabBar::CKrTabBar(CKrDocument* document, CKrSheetTabWidget* parent)
    : QTabBar(parent), m_document(document), m_style(std::make_shared<CKrTabBarWinStyle>()), m_tabWidget(parent)
{
    setObjectName(QStringLiteral("CKrTabBar"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    setShape(QTabBar::TriangularSouth);
    setFocusPolicy(Qt::NoFocus);
    setUsesScrollButtons(true);
    // QWidget::setStyle takes no ownership; m_style keeps the style alive.
    setStyle(m_style.get());
    // Any change of the current tab that emits this signal posts an activation command. Code that
    // only brings the tabs in line with the drawing must block the bar's signals.
    connect(this, &QTabBar::currentChanged, this, &CKrTabBar::OnTabChanged);

    QWidget* mainWindow = nullptr;
    if (CKrMainFrame* frame = KrDocumentsMainFrame())
        mainWindow = frame->GetWidget();
    m_arrow = new ArrowWidget(mainWindow);
    m_arrow->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_arrow->setFixedSize(15, 8);
    m_arrow->setAttribute(Qt::WA_NoSystemBackground, true);
    m_arrow->setAttribute(Qt::WA_TranslucentBackground, true);
    // The arrow lies close to the pointer during a drag and must not take the mouse events meant
    // for the bar.
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_arrow->hide();

    BuildActions();
    if (CKrSystemServices* services = GetKrSystemServices()) {
        // The manager is remembered so that the bar is later removed from the same one it was
        // added to.
        m_reactorManager = &services->GetDocumentManager();
        m_reactorManager->AddReactor(this);
    }
}

CKrTabBar::~CKrTabBar()
{
    // DetachDocument may have done this already; the exchange leaves null behind, so the bar is
    // removed at most once. IsLive is asked first because the manager may be gone before the bar.
    if (CKrDocumentManager* manager = std::exchange(m_reactorManager, nullptr))
        if (CKrDocumentManager::IsLive(manager))
            manager->RemoveReactor(this);
    qApp->removeEventFilter(this);
    // The arrow lives under the main window: it goes with the bar.
    delete m_arrow;
    delete m_contextMenu;
}

void CKrTabBar::DetachDocument()
{
    m_document = nullptr;
    // The window goes later (deleteLater), maybe while other services are
    // current: the manager that listed the bar forgets it now, while the
    // document it served goes.
    if (CKrDocumentManager* manager = std::exchange(m_reactorManager, nullptr))
        if (CKrDocumentManager::IsLive(manager))
            manager->RemoveReactor(this);
}

OdDbDatabase* CKrTabBar::Database() const
{
    return m_document ? m_document->GetDatabase().get() : nullptr;
}

// A tab stores its layout's handle as a number, and the id is looked up in the database on each
// call. An index out of range has no valid data and gives a null id, as does a detached document.
OdDbObjectId CKrTabBar::LayoutIdOf(int index) const
{
    OdDbDatabase* database = Database();
    const QVariant data = tabData(index);
    if (!database || !data.isValid())
        return OdDbObjectId();
    return database->getOdDbObjectId(OdDbHandle(data.toULongLong()));
}

QString CKrTabBar::LayoutNameOf(int index) const
{
    const auto layout = sheetTabLayout(LayoutIdOf(index));
    return layout ? QString(layout->getLayoutName()) : QString();
}

// Maps tab positions to layouts: the model layout at 0, the sheets from 1 upwards without gaps. If
// no model layout is found, key 0 is absent and the sheets still start at 1. Despite being const
// it may write to the drawing, by adding a missing layout dictionary.
std::map<int, OdDbObjectId> CKrTabBar::CollectLayouts() const
{
    std::map<int, OdDbObjectId> byOrder;
    OdDbDatabase* database = Database();
    if (!database)
        return byOrder;
    if (database->getLayoutDictionaryId().isNull()) {
        // A drawing without a layout dictionary gets one.
        OdDbObjectPtr named;
        if (database->getNamedObjectsDictionaryId().openObject(named, OdDb::kForWrite) == eOk)
            if (auto* root = OdDbDictionary::cast(named.get())) {
                OdSmartPtr<OdDbDictionary> made = OdRxObjectImpl<OdDbDictionary>::createObject();
                root->setAt(OdString("ACAD_LAYOUT"), made.get());
            }
    }
    const OdDbObjectId modelSpace = database->getModelSpaceId();
    OdDbObjectId model;
    for (const auto& entry : sheetTabSortedLayouts(database)) {
        const auto layout = sheetTabLayout(entry.second);
        if (!layout)
            continue;
        if (layout->getBlockTableRecordId() == modelSpace && !modelSpace.isNull()) {
            model = entry.second;
            continue;
        }
        // Layouts may share a tab order, so a taken number moves on to the next free one. Sheets
        // A, B and C with orders 1, 1 and 2 get 1, 2 and 3; among equals the sorted names decide.
        int order = layout->getTabOrder();
        while (byOrder.count(order))
            ++order;
        byOrder[order] = entry.second;
    }
    std::map<int, OdDbObjectId> out;
    if (!model.isNull())
        out[0] = model;
    // Renumbering closes gaps: orders 2, 5 and 9 become positions 1, 2 and 3.
    int position = 1;
    for (const auto& entry : byOrder)
        out[position++] = entry.second;
    return out;
}

QStringList CKrTabBar::DisplayNames(const QStringList& names, bool simplified)
{
    QStringList shown;
    for (int i = 0; i < names.size(); ++i) {
        QString name = names[i];
        // A name of 30 characters becomes its first 10, three dots and its last 10, 23 in all; one
        // of 22 is shown whole.
        if (name.size() > 22)
            name = name.left(10) + QStringLiteral("...") + name.right(10);
        if (i == 0 && names[i] == QLatin1String("Model"))
            name = simplified ? tr("Sheet1") : tr("Model");
        // Two long names may be shortened to the same text. Trailing spaces keep the shown texts
        // distinct without a visible change.
        while (shown.contains(name))
            name += QLatin1Char(' ');
        shown << name;
    }
    return shown;
}

void CKrTabBar::UpdateTabs()
{
    // Callers clear m_rebuildEnabled to hold off rebuilds while they change sheets or post an
    // activation.
    if (!m_rebuildEnabled || !sheetTabHasProfile() || !CKrTestUtils::IsGUIEnabled())
        return;
    OdDbDatabase* database = Database();
    if (!database)
        return;
    // Removing, adding and selecting tabs would emit currentChanged, and OnTabChanged would post
    // an activation for a mere refresh.
    const QSignalBlocker blocker(this);
    const std::map<int, OdDbObjectId> layouts = CollectLayouts();
    // It does not matter which tabs go: the loop below rewrites text, data and tooltip of those
    // that remain.
    while (count() > int(layouts.size()))
        removeTab(0);
    while (count() < int(layouts.size()))
        addTab(QString());

    QStringList names;
    QList<OdDbObjectId> ids;
    for (const auto& entry : layouts) {
        const auto layout = sheetTabLayout(entry.second);
        names << (layout ? QString(layout->getLayoutName()) : QString());
        ids << entry.second;
    }
    // The model layout's special name applies at position 0 only.
    QStringList shown = DisplayNames(layouts.count(0) ? names : (QStringList{QString()} + names), KrIsSimplifiedUI());
    // The empty name put in front took position 0, so a sheet that happens to be called Model was
    // not treated as the model layout. It is dropped again to line up with ids.
    if (!layouts.count(0))
        shown.removeFirst();
    const OdDbObjectId current = database->currentLayoutId();
    int currentIndex = -1;
    for (int i = 0; i < ids.size(); ++i) {
        // Text, data and tooltip are set only where they differ, which spares the bar needless
        // layout and repainting.
        if (tabText(i) != shown[i])
            setTabText(i, shown[i]);
        const QVariant data = QVariant::fromValue<qulonglong>(qulonglong(OdUInt64(ids[i].getHandle())));
        if (tabData(i) != data)
            setTabData(i, data);
        if (tabToolTip(i) != names[i])
            setTabToolTip(i, names[i]);
        if (ids[i] == current)
            currentIndex = i;
    }
    if (currentIndex >= 0)
        setCurrentIndex(currentIndex);
    // A rebuild normally reduces the selection to the current tab; OnTabRenamingFinished clears
    // the flag to keep it.
    if (m_selectionFollowsCurrent) {
        m_selection = {this->currentIndex()};
        update();
    }
}

// --- posting ---------------------------------------------------------------------------

void CKrTabBar::PostSheetControl(CKrDocument* document, const QString& option, const QStringList& arguments)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    OdResBufPtr head, tail;
    // Two cancels go first, to end a command that may be running; then come the command, its
    // option and the arguments, each as a string of its own.
    KrAppendResBuf(head, tail, OdResBuf::newRb(kRtCancel));
    KrAppendResBuf(head, tail, OdResBuf::newRb(kRtCancel));
    for (const QString& item : QStringList{QStringLiteral("_.SHEET_CONTROL"), option} + arguments)
        KrAppendResBuf(head, tail, OdResBuf::newRb(kRtString, OdString(item)));
    CKrExpressionParserData data;
    data.setFlag(8, 1);
    data.setFlag(11, 1);
    // Layout names come from drawings of any origin: the command takes
    // them as typed, a name such as (alert "x") is never evaluated.
    data.SetLiteral(true);
    services->SendStringToExecute(document, &data, head);
}

// --- activation ------------------------------------------------------------------------

void CKrTabBar::RememberActiveLayout()
{
    // Must run before the activation is posted, while the layout being left is still the active
    // one.
    if (OdDbDatabase* database = Database())
        m_previousLayout = sheetTabLayoutOfBlock(database->getActiveLayoutBTRId());
}

void CKrTabBar::OnTabChanged(int index)
{
    // A tab without a layout (gone since the last rebuild) posts nothing;
    // the next rebuild corrects the tabs.
    const auto layout = sheetTabLayout(LayoutIdOf(index));
    if (!layout)
        return;
    RememberActiveLayout();
    const bool rebuild = m_rebuildEnabled;
    // Rebuilds are held off while the command is posted, so UpdateTabs cannot reset the current
    // tab or the selection in between. The old value is put back, since a caller may have switched
    // them off already.
    m_rebuildEnabled = false;
    PostSheetControl(m_document, QStringLiteral("_ACTIVATE"), {QString(layout->getLayoutName())});
    if (m_selectionFollowsCurrent) {
        m_selection = {currentIndex()};
        update();
    }
    m_rebuildEnabled = rebuild;
}

void CKrTabBar::OnActivateModel()
{
    OdDbDatabase* database = Database();
    if (!database)
        return;
    // The current tab is not touched here: the command alone is posted, and the tab follows at the
    // next rebuild.
    const auto layout = sheetTabLayout(sheetTabLayoutOfBlock(database->getModelSpaceId()));
    if (!layout)
        return;
    RememberActiveLayout();
    PostSheetControl(m_document, QStringLiteral("_ACTIVATE"), {QString(layout->getLayoutName())});
}

void CKrTabBar::OnActivatePrevious()
{
    // The layout is fetched before RememberActiveLayout overwrites m_previousLayout. Going from A
    // to B remembers A; going back activates A and remembers B, so repeated calls switch between
    // the two.
    const auto layout = m_previousLayout.isErased() ? OdSmartPtr<OdDbLayout>() : sheetTabLayout(m_previousLayout);
    if (!layout)
        return;
    RememberActiveLayout();
    PostSheetControl(m_document, QStringLiteral("_ACTIVATE"), {QString(layout->getLayoutName())});
}

// --- keyboard --------------------------------------------------------------------------

void CKrTabBar::DocumentActivated(CKrDocument* document)
{
    // The filter sits on the application, so the keys work whichever widget has the focus, but
    // only while this bar's document is active. Installing it twice is harmless, as Qt keeps one
    // entry per filter.
    if (document && document == m_document)
        qApp->installEventFilter(this);
}

void CKrTabBar::DocumentToBeDeactivated(CKrDocument* document)
{
    if (document && document == m_document)
        qApp->removeEventFilter(this);
}

bool CKrTabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnabled() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & Qt::ControlModifier) &&
            (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
            // Counted from the drawing and not from the tabs. Without a database the count is 0
            // and no tab is chosen.
            const int n = int(CollectLayouts().size());
            if (n > 0) {
                const int now = currentIndex();
                int chosen;
                // Both ends wrap around: with 4 layouts, Page Up on tab 0 goes to 3 and Page Down
                // on tab 3 goes to 0.
                if (key->key() == Qt::Key_PageUp)
                    chosen = now <= 0 ? n - 1 : now - 1;
                else
                    chosen = now >= n - 1 ? 0 : now + 1;
                {
                    // The activation is posted once, by the direct call.
                    const QSignalBlocker blocker(this);
                    setCurrentIndex(chosen);
                }
                // Called even if the chosen tab is already current, as with a single layout;
                // currentChanged would not be emitted then.
                OnTabChanged(chosen);
            }
            // The key is used up even when there was nothing to switch to, so the focused widget
            // does not scroll on it.
            return true;
        }
    }
    return QTabBar::eventFilter(watched, event);
}
