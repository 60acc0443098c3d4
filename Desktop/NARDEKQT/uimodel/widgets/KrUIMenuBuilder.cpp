/*
 * Fills menus from the menu item tree at the moment they open. Showing a CKrMenuImpl runs
 * Populate, which empties the menu, lets the UI reactors change the item, filters the children and
 * passes the rest to AddToMenu, which adds a submenu, a separator, a special list or a command
 * entry. Submenus get only their title and icon at first and fill themselves the same way when
 * shown. All menus are registered in liveMenus(), so that ForgetItem can detach them from an item
 * about to be deleted. Labels are evaluated afresh on each build, so text, check mark and greying
 * follow the active document.
 */
#include "KrUIMenuBuilder.h"
#include "KrCommandToken.h"
#include "OdRxDynamicLinker.h"
#include "KrKernelFeatures.h"
#include "KrMainFrame.h"
#include "KrHostAppServices.h"
#include "KrActiveDocument.h"
#include "KrCloudBrowser.h"
#include "KrCommandsHistory.h"
#include "KrDIESELParser.h"
#include "KrDatabase.h"
#include "KrDimBoundingBoxes.h"
#include "KrDocumentManager.h"
#include "KrDocumentSelection.h"
#include "KrFileData.h"
#include "KrProductStyle.h"
#include "KrProfileManager.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include "KrUIActions.h"
#include "KrUIMenuActions.h"
#include "KrUIMenuServices.h"
#include "KrUIModel.h"
#include "KrUIModelServices.h"
#include "KrUnitsFormatter.h"
#include "KrUtils.h"
#include "KrVariableSources.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QKeySequence>
#include <QMouseEvent>
#include <QMetaProperty>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <memory>
#include <set>

namespace {
// The first argument is the translation context. Texts are looked up under exactly this name, so
// changing it would leave the entries untranslated.
QString menuText(const char* text)
{
    return QCoreApplication::translate("CKrUIMenuItemImpl", text);
}

// Every property that QMenu itself declares takes the value of a new menu.
void resetMenu(QMenu* menu)
{
    const QMenu fresh;
    const QMetaObject& meta = QMenu::staticMetaObject;
    // Starting at propertyOffset leaves out what QWidget and QObject declare, so the object name
    // or style sheet of a reused menu stays while its title and icon from the last use go.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.isWritable())
            property.write(menu, property.read(&fresh));
    }
}

// The checked icon of a menu entry: the icon framed by an outline in the
// theme's text colour.
QIcon framedIcon(const QIcon& icon, const QMenu* menu)
{
    const int size = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
    const QPixmap pixmap = icon.pixmap(size, QIcon::Normal, QIcon::Off);
    const qreal ratio = pixmap.devicePixelRatio();
    const int width = qRound(pixmap.width() / ratio);
    const int height = qRound(pixmap.height() / ratio);
    // With an icon of 16 by 16 pixels at ratio 1, the pixmap is 22 by 22. The outline covers the
    // outermost pixels, 0 to 21, and the icon drawn at 3 covers 3 to 18, which leaves two clear
    // pixels on every side.
    QPixmap framed(width + 6, height + 6);
    framed.fill(Qt::transparent);
    {
        QPainter painter(&framed);
        painter.setPen(KrProductStyle::GetQuorelColor(KrUIColorTheme() >= 3 ? 7 : 8));
        painter.drawRect(QRect(QPoint(0, 0), QPoint(width + 4, height + 4)));
    }
    framed.setDevicePixelRatio(ratio);
    {
        QPainter painter(&framed);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QPointF(3.0, 3.0), pixmap);
    }
    QIcon result;
    result.addPixmap(framed, QIcon::Normal, QIcon::Off);
    return result;
}

bool runsWithoutDocument(CKrUIMenuItem& popup)
{
    // Looks at direct children only. One child whose definition needs no document is enough;
    // children without definition, such as separators, do not count, and an item without children
    // gives false.
    CKrUIMenuItemCollection* children = popup.GetItems();
    for (unsigned i = 0; children && i < children->GetCount(); ++i)
        if (CKrUIMenuItem* child = children->GetAt(i);
            child && child->GetDefinition() && !child->GetDefinition()->RequiresDocument())
            return true;
    return false;
}

// Whether the selection holds a multiline text with a field on its text.
bool selectionHasTextField(CKrDocument* document)
{
    // The way to a field leads from the text's extension dictionary through its "ACAD_FIELD"
    // dictionary to the "TEXT" entry. An object lacking any of these links is passed over, and the
    // first match ends the search.
    for (const OdDbObjectId& id : KrSelectedObjects(document)) {
        OdDbObjectPtr object = id.openObject();
        if (!OdDbMText::cast(object.get()))
            continue;
        OdDbObjectPtr extension = object->extensionDictionary().openObject();
        const OdDbDictionary* dictionary = OdDbDictionary::cast(extension.get());
        OdDbObjectPtr fields = dictionary ? dictionary->getAt(OdString("ACAD_FIELD")).openObject() : OdDbObjectPtr();
        const OdDbDictionary* fieldDictionary = OdDbDictionary::cast(fields.get());
        if (fieldDictionary && !fieldDictionary->getAt(OdString("TEXT")).isNull())
            return true;
    }
    return false;
}

void addRepeatEntry(CKrUIMenuItem& item, QMenu* menu)
{
    CKrUIItemDefinition* definition = item.GetDefinition();
    CKrDocument* document = ACTIVE_DOCUMENT();
    CKrCommandsHistory* history = document ? document->GetCommandsHistory() : nullptr;
    // Peeked, so that the command line's browsing position stays.
    QString name = history ? QString(history->PeekLastCommand()) : QString();
    QAction* action = KrUICreateMenuAction(definition, &item, menu);
    QString text;
    if (name.isEmpty()) {
        name = QStringLiteral("_HELP");
        text = name;
    } else {
        name = name.toUpper();
        text = menuText("Repeat ") + name;
    }
    action->setText(text);
    // The entry runs the command; the customization keeps the command it
    // was loaded with.
    definition->SetLiveCommand(CKrString(name + QLatin1Char(' ')));
    menu->addAction(action);
}

void addToolbarToggle(CKrUIMenuItem& item, QMenu* menu)
{
    CKrUIItemDefinition* definition = item.GetDefinition();
    auto* action = new CKrToolbarAction(item.GetName(), menu);
    action->setToolTip(definition->GetDescription());
    action->setStatusTip(definition->GetDescription());
    action->setCheckable(true);
    menu->addAction(action);
    // The runtime group's first toolbar tells whether the toolbars are
    // shown; the entry acts only while no drawing is open.
    CKrUI* ui = KrUIManager();
    CKrUIGroup* runtime = ui ? ui->GetRuntimeGroup() : nullptr;
    CKrUIToolbarItem* first = runtime ? runtime->GetToolbars()->GetAt(0) : nullptr;
    if (!first)
        return;
    CKrToolBars* toolBars = krToolBars();
    action->setChecked(toolBars && toolBars->IsToolBarVisible(first));
    CKrSystemServices* services = GetKrSystemServices();
    // With a document open the entry stays visible but unchecked, and returning here leaves its
    // signal unconnected, so a click has no effect on the toolbars.
    if (services && services->GetDocumentManager().GetDocumentCount() > 0) {
        action->setChecked(false);
        return;
    }
    QObject::connect(action, &QAction::triggered, action, &CKrToolbarAction::OnTriggered);
}

void addPaletteEntry(CKrUIMenuItem& item, QMenu* menu, const char* palette)
{
    CKrUIItemDefinition* definition = item.GetDefinition();
    auto* action = new CKrPaletteAction(CKrString(QLatin1String(palette)), item.GetName(), definition->GetDescription());
    // The action's constructor passes no parent. Making the menu its parent hands over ownership,
    // so that clear() deletes the action at the next filling instead of leaving it behind.
    action->setParent(menu);
    menu->addAction(action);
}

// The special entries (exact ids); true when the item was one.
bool addSpecialEntry(CKrUIMenuItem& item, QMenu* menu)
{
    // True means that the id was dealt with here, even if nothing was added: without internet
    // access or a page address the news and online help entries are left out, and the caller must
    // not add them as plain commands instead.
    const QString id = item.GetDefinition()->GetId();
    if (id == QLatin1String("menu_MOD")) {
        AddWindowList(&item, menu);
    } else if (id == QLatin1String("menu_MRU")) {
        AddRecentFileList(&item, menu);
    } else if (id == QLatin1String("ID_REPEAT")) {
        addRepeatEntry(item, menu);
    } else if (id == QLatin1String("ID_TOOLBAR")) {
        addToolbarToggle(item, menu);
    } else if (id == QLatin1String("ID_CLOUDSTORAGE")) {
        addPaletteEntry(item, menu, "Cloud Storage");
    } else if (id == QLatin1String("ID_RECOVERY_MANAGER_VIEW")) {
        addPaletteEntry(item, menu, "DrawingRecoveryManager");
    } else if (id == QLatin1String("ID_NEWS_PALETTE_VIEW")) {
        const CKrResources& resources = KrResourcesOrDefault();
        if (resources.InternetAccessAllowed() && !resources.NewsPageAddress().isEmpty())
            addPaletteEntry(item, menu, "News");
    } else if (id == QLatin1String("ID_SSM_PALETTE_VIEW")) {
        addPaletteEntry(item, menu, "Sheet Set Manager");
    } else if (id == QLatin1String("ID_ONLINE_HELP_PALETTE_VIEW")) {
        const CKrResources& resources = KrResourcesOrDefault();
        if (resources.InternetAccessAllowed() && !resources.OnlineHelpPageAddress().isEmpty())
            addPaletteEntry(item, menu, "Online Help");
    } else if (id == QLatin1String("menu_MTW")) {
        AddPaletteList(&item, menu);
    } else {
        return false;
    }
    return true;
}

bool addPopup(CKrUIMenuItem& item, QMenu* menu)
{
    // The item remembers its submenu between openings. Clearing the parent menu does not delete
    // it, because a submenu's action belongs to the submenu itself, so the same object is emptied
    // and used again.
    auto* submenu = qobject_cast<QMenu*>(item.GetLiveMenu());
    if (submenu) {
        submenu->clear();
        resetMenu(submenu);
    } else {
        // Kind 0 is none of the kinds for which Populate adds recent input or prompt keywords, so
        // these appear in the outer menu only.
        submenu = new CKrMenuImpl(&item, menu, 0);
        item.SetLiveMenu(submenu);
    }
    menu->addMenu(submenu);
    if (CKrUIItemDefinition* definition = item.GetDefinition())
        submenu->setIcon(definition->GetIcon(CKrUtils::GetToolbarsIconSize()));
    const CKrMenuLabel label = KrEvaluateMenuLabel(item.GetName());
    submenu->setTitle(label.text);
    // A label that asks for greying is obeyed while a document is open. Without one, the submenu
    // stays usable if a direct child can run without a document, since greying it would put that
    // child out of reach.
    if (label.disabled && (ACTIVE_DOCUMENT() || !runsWithoutDocument(item)))
        submenu->setEnabled(false);
    return true;
}

void addCommandEntry(CKrUIMenuItem& item, QMenu* menu)
{
    CKrUIItemDefinition* definition = item.GetDefinition();
    const QString id = definition->GetId();
    CKrDocument* document = ACTIVE_DOCUMENT();
    QAction* action = KrUICreateMenuAction(definition, &item, menu);

    // For these four ids the item's own state replaces the one the new action came with, in both
    // directions. It has to come first, because the later steps only switch the entry off and must
    // have the last word.
    if (id.startsWith(QLatin1String("ID_BIM_SECTION_")) &&
        (id == QLatin1String("ID_BIM_SECTION_PLAN") || id == QLatin1String("ID_BIM_SECTION_SECTION") ||
         id == QLatin1String("ID_BIM_SECTION_ELEVATION") || id == QLatin1String("ID_BIM_SECTION_DETAIL")))
        action->setEnabled(item.GetEnabledState());
    // Another module disabled the entry (the UI manager's EnableMenuItem).
    if (item.IsDisabled())
        action->setEnabled(false);
    // The last-used dimension styles show the style's name that the state
    // rules gave the action; the item's own name stays as loaded.
    CKrString label = item.GetName();
    // The fixed part of the id is 19 characters long, so the digit sits at index 19 and the whole
    // id has 20: "ID_LASTUSEDDIMSTYLE3" matches, while a final 0, a 6 or a second digit does not.
    const bool lastUsedStyle = id.size() == 20 && id.startsWith(QLatin1String("ID_LASTUSEDDIMSTYLE")) &&
                               id.at(19) >= QLatin1Char('1') && id.at(19) <= QLatin1Char('5');
    if (lastUsedStyle) {
        label = CKrString(action->text());
    } else if (id == QLatin1String("ID_FIELD_UPDATE")) {
        // The cheap tests come first: the selected objects are opened only when there is a
        // document with a command context.
        action->setVisible(document && document->GetCommandContext() && selectionHasTextField(document));
    }

    const CKrMenuLabel parsed = KrEvaluateMenuLabel(label);
    QString text = parsed.text;
    const CKrString shortcut = GetShortcutText(&item);
    // QMenu shows what follows a tab in the shortcut column. This only displays the key; no
    // shortcut is registered on the action.
    if (!shortcut.isEmpty())
        text += QLatin1Char('\t') + QString(shortcut);
    action->setText(text);
    if (parsed.disabled || (definition->RequiresDocument() && !document))
        action->setEnabled(false);
    // Without an icon the entry gets an ordinary check mark. With one, the check is drawn as a
    // frame into the icon instead, and the action is not made checkable here.
    if (parsed.checked) {
        item.SetCheckMark(true);
        if (action->icon().isNull()) {
            action->setCheckable(true);
            action->setChecked(true);
        } else {
            action->setIcon(framedIcon(action->icon(), menu));
        }
    }
    menu->addAction(action);

    if (id == QLatin1String("ID_AUTOARRANGE") && item.GetUID() == QLatin1String("PMI_AUTOARRANGECM") &&
        action->isVisible()) {
        // The entry needs at least two selected bounding boxes. Counting stops at the second, so a
        // large selection is not walked to its end, and without the box service the count stays 0
        // and the entry is hidden.
        int boxes = 0;
        const CKrDimBoundingBoxes* service = GetKrDimBoundingBoxes();
        for (const OdDbObjectId& object : KrSelectedObjects(document))
            if (service && service->IsBoundingBox(object) && ++boxes == 2)
                break;
        if (boxes < 2)
            action->setVisible(false);
    }
}

// A result buffer of an input value as text, in the drawing's units.
QString inputText(const OdResBufPtr& value, OdDbDatabase* database)
{
    // The result type selects the reading: 5001 and 40 are formatted as a distance, 5004 as an
    // angle, 5003 and 5010 as a whole number, and the point types as three distances such as
    // "1.5,2,0". Any other type is read as a string, and a missing value gives an empty text.
    if (!value)
        return QString();
    OdStaticRxObject<CKrUnitsFormatter> formatter;
    formatter.SetKrDatabase(dynamic_cast<CKrDatabase*>(database));
    switch (value->restype()) {
    case 5001:
    case 40: return QString(formatter.FormatDistance(value->getDouble()));
    case 5004: return QString(formatter.FormatAngle(value->getDouble()));
    case 5003:
    case 5010: return QString::number(value->getInt32());
    case 5002:
    case 5009:
    case 10: {
        const OdGePoint3d point = value->getPoint3d();
        return QStringLiteral("%1,%2,%3")
            .arg(QString(formatter.FormatDistance(point.x)), QString(formatter.FormatDistance(point.y)),
                 QString(formatter.FormatDistance(point.z)));
    }
    default: return QString(value->getString());
    }
}
} // namespace

// ---------------------------------------------------------------------------
// The submenu

CKrMenuLabel KrEvaluateMenuLabel(const CKrString& name)
{
    // The label is a DIESEL expression of the active document (quiet).
    CKrSystemServices* services = GetKrSystemServices();
    // Asking for the active document can throw; the label is then evaluated without one, so that a
    // menu can still be built.
    CKrDocument* document = nullptr;
    try {
        document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    } catch (const OdError&) {
        document = nullptr;
    }
    CKrDIESELParser diesel(document, 1);
    CKrMenuLabel label;
    // The prefix is read after the evaluation because the expression itself may produce it: the
    // same label can come out greyed in one state of the drawing and plain in another.
    ParseMenuLabelPrefix(diesel.ParseString(name), label.text, label.disabled, label.checked);
    return label;
}

namespace {
// Every menu built, so that a menu item about to be deleted can be taken
// from the menus that show it.
std::set<CKrMenuImpl*>& liveMenus()
{
    static std::set<CKrMenuImpl*> menus;
    return menus;
}

int menuHostVariable(OdInt16 (CKrHostAppServices::*getter)() const)
{
    // A missing service or host reads as 0, so every bit test on the result fails and the optional
    // parts of the menu stay out.
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host ? (host->*getter)() : 0;
}

void showMenuStatus(const QString& text)
{
    CKrMainFrame* frame = KrUIMainFrame();
    if (CKrStatusBar* bar = frame ? frame->GetStatusBar() : nullptr)
        bar->SetText(CKrString(text), true);
}

// Whether the dimension bounding-box entry acts on the selection: a box
// service switched on for the active drawing and a selected object that is
// a box.
bool boundingBoxEntryApplies(const CKrDimBoundingBoxes& service)
{
    // The switch for the whole drawing is asked before the selection is walked, and one selected
    // box is enough.
    CKrDocument* document = ACTIVE_DOCUMENT();
    OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (!database || !service.HasBoundingBoxes(database.get()))
        return false;
    for (const OdDbObjectId& id : KrSelectedObjects(document))
        if (service.IsBoundingBox(id))
            return true;
    return false;
}

// The run-time rules of a child by its definition's id; false leaves it
// out. The bounding-box entry's label follows the selection.
bool menuChildAllowed(CKrUIMenuItem* child)
{
    CKrUIItemDefinition* definition = child->GetDefinition();
    // An item without definition has no id to judge by and is always let through; AddToMenu
    // decides what becomes of it.
    if (!definition)
        return true;
    const QString id = definition->GetId();
    auto is = [&id](const char* name) { return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("ID_VSTAMANAGER"))
        // No macro IDE host here beyond the resources' switch.
        return KrResourcesApiVsta();
    if (is("ID_WvADDINS")) {
        OdRxDynamicLinker* linker = odrxDynamicLinker();
        // The entry appears only when the linker finds the module as already loaded; nothing is
        // loaded here.
        return linker && !linker->getModule(OdString(QStringLiteral("wvApi"))).isNull();
    }
    if (is("ID_WINDOWS_CASCADE") || is("ID_WINDOWS_TILE_HORZ") || is("ID_WINDOWS_TILE_VERT")) {
        CKrSystemServices* services = GetKrSystemServices();
        CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
        // The three window entries are hidden only when a host is there and has this bit set in
        // DEBUGMODE; without a host they are shown.
        return !(host && (host->getDEBUGMODE() & 0x400000));
    }
    if (is("ID_DIMBOUNDINGBOXESCM")) {
        const CKrDimBoundingBoxes* service = GetKrDimBoundingBoxes();
        if (!service)
            return false;
        // A leading "~" greys the label. The name is changed in the item itself and lasts beyond
        // this opening, so both directions are needed, and the mark is added only when absent:
        // "Boxes" becomes "~Boxes" once, not "~~Boxes" at the next opening. An empty label is left
        // alone.
        const CKrString label = child->GetName();
        if (!label.isEmpty()) {
            const bool applies = boundingBoxEntryApplies(*service);
            const bool disabled = label.startsWith(QLatin1Char('~'));
            if (applies && disabled)
                child->SetName(CKrString(label.mid(1)));
            else if (!applies && !disabled)
                child->SetName(CKrString(QLatin1Char('~') + label));
        }
    }
    return true;
}

// A command runs in the active drawing, or LISP is on its command stack.
bool menuCommandMode(CKrDocument* document)
{
    const CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    return document && (document->IsCommandActive() || (context && (!context->IsEmpty() || context->IsLISPActive())));
}
} // namespace

CKrMenuImpl::CKrMenuImpl(CKrUIMenuItem* item, QWidget* parent, int kind) : QMenu(parent), m_item(item), m_kind(kind)
{
    // Registration here and removal in the destructor keep the set exact; ForgetItem relies on
    // each pointer in it being a living menu.
    liveMenus().insert(this);
    connect(this, &QMenu::aboutToShow, this, &CKrMenuImpl::Populate);
    connect(this, &QMenu::aboutToHide, this, &CKrMenuImpl::OnHide);
    connect(this, &QMenu::hovered, this, &CKrMenuImpl::OnHover);
}

CKrMenuImpl::~CKrMenuImpl()
{
    // Leaving the set comes first: should deleting the item lead to ForgetItem, it no longer finds
    // this half-destroyed menu. m_item is cleared before the deletion for the same reason.
    liveMenus().erase(this);
    if (m_ownsItem && m_item) {
        CKrUIMenuItem* item = m_item;
        m_item = nullptr;
        if (CKrUI* ui = KrUIManager())
            ui->DeleteMenuItem(item);
        else
            delete item;
    }
}

void CKrMenuImpl::ForgetItem(CKrUIMenuItem* item)
{
    if (!item)
        return;
    // (Its entries are deleted through the factory too, each told apart.)
    if (liveMenus().empty())
        return;
    // Iterates over a copy, since clearing a menu can destroy others, whose destructors erase them
    // from the set. The count test then skips any pointer in the copy that has died in the
    // meantime.
    const std::set<CKrMenuImpl*> menus = liveMenus();
    for (CKrMenuImpl* menu : menus) {
        if (!liveMenus().count(menu) || menu->m_item != item)
            continue;
        // The item is being deleted by someone else, so both the pointer and the ownership are
        // dropped, or the destructor would delete it a second time. deleteLater lets a menu that
        // is still running its own code finish first.
        menu->m_item = nullptr;
        menu->m_ownsItem = false;
        menu->clear();
        menu->deleteLater();
    }
}

void CKrMenuImpl::Populate()
{
    clear();
    if (!m_item)
        return;
    const bool recentInput = m_recentInput && (m_kind == 2 || m_kind == 3 || m_kind == 4 || m_kind == 6) &&
                             (menuHostVariable(&CKrHostAppServices::getINPUTHISTORYMODE) & 7) != 0;
    // The UI reactors may change the item before it is read.
    if (CKrUI* ui = KrUIManager())
        ui->NotifyMenuAboutToBeFilled(m_item);
    // Tested a second time because a reactor may have deleted the item in the notification just
    // made. ForgetItem then has set m_item to null, and the menu object itself still exists thanks
    // to its deferred deletion.
    if (!m_item)
        return;
    CKrUIMenuItemCollection* children = m_item->GetItems();
    bool inputAdded = false;
    for (unsigned i = 0; i < children->GetCount(); ++i) {
        CKrUIMenuItem* child = children->GetAt(i);
        if (!child || !menuChildAllowed(child) || child->IsObsolete())
            continue;
        // Recent input goes before the first separator reached: A, B, separator, C becomes A, B,
        // Recent Input, separator, C. A menu without separator gets it at the end. The flag keeps
        // later separators from adding it again.
        if (recentInput && !inputAdded && child->IsSeparator()) {
            AddRecentInputMenu(menuText("Recent Input"), this);
            inputAdded = true;
        }
        AddToMenu(child, this);
    }
    if (recentInput && !inputAdded)
        AddRecentInputMenu(menuText("Recent Input"), this);
    // The current prompt's keywords in command menus while a command runs.
    const int shortcutMenu = menuHostVariable(&CKrHostAppServices::getSHORTCUTMENU);
    // Either of the bits 4 and 8 is enough: a SHORTCUTMENU value of 11 passes, as 11 & 12 is 8,
    // while 3 does not. The separator follows only when there are keywords to set apart.
    if ((m_kind == 6 || m_kind == 4) && (shortcutMenu & (8 | 4)) && menuCommandMode(ACTIVE_DOCUMENT())) {
        CKrUI* ui = KrUIManager();
        const QList<QAction*> keywords = ui ? ui->BuildKeywordActions(this, false) : QList<QAction*>();
        if (!keywords.isEmpty())
            addSeparator();
        for (QAction* keyword : keywords)
            addAction(keyword);
    }
}

bool CKrMenuImpl::PopulateSubMenus()
{
    // Fills the submenus at all depths without waiting for them to be shown. The menu itself must
    // be filled beforehand, as its submenus are created by its own Populate. Plain QMenu children,
    // such as the recent input list, are skipped because they are complete when made.
    for (QObject* child : children()) {
        auto* menu = qobject_cast<CKrMenuImpl*>(child);
        if (!menu)
            continue;
        menu->Populate();
        menu->PopulateSubMenus();
    }
    return true;
}

void CKrMenuImpl::OnHide()
{
    showMenuStatus(QString());
}

void CKrMenuImpl::OnHover(QAction* action)
{
    if (action)
        showMenuStatus(action->statusTip());
}

void CKrMenuImpl::mouseMoveEvent(QMouseEvent* event)
{
    // Over a separator or an empty area no entry supplies a status text, so the one of the entry
    // left behind is cleared here. The base class must still get the event, or highlighting and
    // submenus would stop following the mouse.
    QAction* action = actionAt(event->pos());
    if (!action || action->isSeparator())
        showMenuStatus(QString());
    QMenu::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------
// One item

bool AddToMenu(CKrUIMenuItem* face, QMenu* menu)
{
    if (!face || !menu || face->IsObsolete())
        return false;
    CKrUIMenuItem& item = *face;
    // The order of the tests matters: an item with children becomes a submenu even without a
    // definition, while below this point a definition is needed for anything but a separator. The
    // run-time filter of Populate is not applied here, so direct callers bypass it.
    if (!item.IsEmpty())
        return addPopup(item, menu);
    if (item.IsSeparator()) {
        menu->addSeparator();
        return true;
    }
    if (!item.GetDefinition())
        return false;
    if (!addSpecialEntry(item, menu))
        addCommandEntry(item, menu);
    return true;
}

// ---------------------------------------------------------------------------
// Lists

void AddWindowList(CKrUIMenuItem* /*item*/, QMenu* menu)
{
    menu->addSeparator();
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocumentManager* documents = services ? &services->GetDocumentManager() : nullptr;
    const int count = documents ? documents->GetDocumentCount() : 0;
    // Two separators in a row do no harm, here or at the ends of the list: by default QMenu
    // collapses neighbouring ones and hides those at the edges.
    if (count == 0) {
        menu->addSeparator();
        return;
    }
    CKrDocument* active = documents->GetActiveDocument();
    for (int n = 1; n <= count; ++n) {
        CKrDocument* document = documents->GetDocument(n - 1);
        OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
        if (!database)
            return;
        const auto* drawing = dynamic_cast<const CKrDatabase*>(database.get());
        const CKrFileData* file = drawing ? drawing->GetFileData() : nullptr;
        // Numbers start at 1 while GetDocument counts from 0, so the third document reads "&3 "
        // and its name. The name comes from the drawing's file data if there is any, otherwise
        // from the document.
        QString text = QString::asprintf("&%i ", n) + QString(file ? file->GetFileName() : document->GetFileName());
        if (file && file->IsReadOnly())
            text += menuText(" - Read Only");
        auto* action = new CKrOpenedDocumentAction(text, menu, document);
        action->setToolTip(QCoreApplication::translate("CKrOpenedDocumentAction", "Activate this window"));
        if (document == active) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        menu->addAction(action);
    }
    menu->addSeparator();
}

void AddRecentFileList(CKrUIMenuItem* /*item*/, QMenu* menu)
{
    CKrRecentFiles* files = KrUIRecentFiles();
    const std::vector<CKrString> list = files ? files->GetFiles() : std::vector<CKrString>();
    menu->addSeparator();
    const QString prefix = KrCommonFile::IItem::GetCloudIdPrefix();
    bool cloud = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const QString path = list[i];
        // The tenth entry is written "1&0 " so that the key 0 reaches it; "&10 " would share the
        // key 1 with the first entry.
        const QString number = i == 9 ? QStringLiteral("1&0 ") : QString::asprintf("&%i ", int(i + 1));
        QString shown = path;
        if (!prefix.isEmpty() && path.startsWith(prefix)) {
            if (!cloud)
                menu->addSeparator();
            cloud = true;
            // Only the shown text is shortened; the action keeps the full path for opening. After
            // the prefix, the first segment goes too: "store/A/plan.dwg" is shown as "A/plan.dwg".
            // Without a separator indexOf gives -1, so 0 characters are removed.
            shown.remove(prefix);
            shown.remove(0, shown.indexOf(QDir::separator()) + 1);
        }
        auto* action = new CKrRecentFileOpenAction(number + shown, menu, CKrString(path));
        action->setToolTip(QCoreApplication::translate("CKrRecentFileOpenAction", "Open this drawing"));
        action->setIcon(QIcon(cloud ? QStringLiteral(":/images/svg_icons/dark/cloudFile.svg")
                                    : QStringLiteral(":/images/svg_icons/dark/localFile.svg")));
        menu->addAction(action);
    }
    menu->addSeparator();
}

void AddPaletteList(CKrUIMenuItem* /*item*/, QMenu* menu)
{
    CKrMainWindowState* window = GetKrMainWindowState();
    if (!window)
        return;
    std::vector<QDockWidget*> docks;
    for (CKrDockWidget* dock : window->GetDockWidgets())
        docks.push_back(dock ? qobject_cast<QDockWidget*>(dock->GetDockWidget()) : nullptr);
    // By title; a dock without widget never goes before another.
    std::stable_sort(docks.begin(), docks.end(), [](const QDockWidget* a, const QDockWidget* b) {
        // Two missing widgets compare as equal and a missing one comes after every dock. The sort
        // needs such a consistent order, and testing for null here also keeps windowTitle() from
        // being called on a null pointer.
        if (!a || !b)
            return a && !b;
        return a->windowTitle() < b->windowTitle();
    });
    for (QDockWidget* dock : docks)
        if (dock)
            menu->addAction(dock->toggleViewAction());
}

void AddRecentInputMenu(const QString& title, QMenu* menu)
{
    CKrDocument* document = ACTIVE_DOCUMENT();
    CKrCommandsHistory* history = document ? document->GetCommandsHistory() : nullptr;
    if (!history)
        return;
    const OdDbDatabasePtr database = document->GetDatabase();
    QStringList values;
    // At most ten values are read, and repeats are dropped, so the list can be shorter: 5, 3, 5
    // gives 5 and 3. An empty first value ends the reading at once, while later empty ones are
    // only skipped.
    for (int read = 0; read < 10; ++read) {
        const OdResBufPtr value = history->GetPreviousValue(false);
        const QString text = value ? inputText(value, database.get()) : QString();
        if (read == 0 && text.isEmpty())
            break;
        if (!text.isEmpty() && !values.contains(text))
            values << text;
    }
    // Reading stepped back through the values: the next opening lists them
    // from the most recent one again.
    history->ResetValueCursor();
    if (values.isEmpty())
        return;
    QMenu* submenu = menu->addMenu(title);
    // The text is both shown and sent, so choosing a number or a point enters it as formatted in
    // the drawing's units.
    for (const QString& value : values)
        submenu->addAction(new CKrRecentInputAction(value, submenu, CKrString(value)));
}

CKrString GetShortcutText(CKrUIMenuItem* item)
{
    CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
    CKrUI* ui = KrUIManager();
    if (!definition || !ui)
        return CKrString();
    QKeySequence key;
    // With a document the groups are searched in turn and the first one that has a key for the
    // definition wins. Without one only the MAIN group is asked, by the definition's id. If
    // nothing is found the key stays empty, and so does the text, which makes addCommandEntry
    // leave out the tab.
    if (ACTIVE_DOCUMENT()) {
        std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui->GetGroups());
        for (; groups && !groups->IsDone(); groups->Next())
            if (groups->Current()->GetAccelerators()->FindKeyByDefinition(definition, key))
                break;
    } else if (CKrUIGroup* main = ui->GetGroup(CKrString(QStringLiteral("MAIN")))) {
        main->GetAccelerators()->FindKeyByDefinitionId(definition, key);
    }
    return CKrString(key.toString(QKeySequence::NativeText));
}
