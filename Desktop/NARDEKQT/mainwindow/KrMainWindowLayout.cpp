/*
 * Keeps the arrangement of the main window's toolbars, docks and frame as records, and moves it
 * between the live window, the settings store and a workspace of the user interface. Save,
 * LoadSettings and LoadFromWorkspace bring records in; Restore applies them to the window and
 * SaveSettings writes them to the store, so one of the first three has to run before the last two
 * have anything to work with. The parts mask limits a call to toolbars, docks or geometry.
 * LoadSettings also converts a store of the older form before reading it, and rearranges the dock
 * records when drawings wait for recovery.
 */
#include "KrMainWindowLayout.h"
#include "KrMainWindowImpl.h"
#include "KrActiveDocument.h"
#include "KrMainWindowTables.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSettings.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrToolBars.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace {
// Dock and toolbar records are found by lower-case name, so names that differ only in case share
// one record. SaveSettings uses these keys as group names, which is why the store holds lower-case
// names too.
QString layoutKey(const QString& name) { return name.toLower(); }

// An empty sub gives the window's own group, without a trailing slash. ConvertLegacySettings
// relies on this when it is called with no layout name.
QString windowGroup(const QString& sub = QString())
{
    return sub.isEmpty() ? kKrMainWindowGroup : kKrMainWindowGroup + QLatin1Char('/') + sub;
}

// Null while the system services are not there; callers have to check it.
CKrUI* layoutUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

// Null for a null dock and also when the dock's object is not a QWidget, so that Restore has
// nothing to raise then.
QWidget* layoutWidgetOf(const CKrDockWidget* dock)
{
    return dock ? qobject_cast<QWidget*>(dock->GetDockWidget()) : nullptr;
}

// Older form's marker bytes of QMainWindow::saveState.
constexpr uchar kLegacyToolBarState = 0xfe;
// This form of the toolbar section carries a second geometry word for each toolbar; the plain form
// has only one. Reading the wrong count would shift everything behind it in the stream.
constexpr uchar kLegacyToolBarStateEx = 0xfc;
constexpr uchar kLegacyDockState = 0xfd;
constexpr uchar kLegacyTabMarker = 0xfa;
// The same value as kLegacyToolBarStateEx. The place in the stream tells them apart: between
// sections it opens toolbars, inside a dock area it opens a nested sequence.
constexpr uchar kLegacySequenceMarker = 0xfc;
constexpr uchar kLegacyWidgetMarker = 0xfb;
// Turns the area index of the stream (0 to 3) into the area value kept in the records: index 3
// becomes 8, the bottom. The index must be checked before it is used here.
constexpr int kLegacyAreas[] = {1, 2, 4, 8}; // left, right, top, bottom
constexpr int kLegacyMaxNesting = 64;
} // namespace

// ---------------------------------------------------------------------------
// The live window

bool CKrMainWindowLayoutImpl::Restore(QWidget* window, int parts, CKrDockWidget* onlyDock)
{
    // The toolbars are applied twice, once before the docks and once after them, with a different
    // second argument. Both calls are skipped when no toolbars object exists.
    CKrToolBars* toolBars = krToolBars();
    if ((parts & kToolBars) && toolBars)
        toolBars->ApplyLayoutToolBars(m_kind, 16);
    if (parts & kDockWidgets) {
        const CKrMainWindowState* state = GetKrMainWindowState();
        QList<CKrDockWidget*> docks = state ? state->GetDockWidgets() : QList<CKrDockWidget*>();
        // The sort below reads each dock's name without a check, so null entries have to go first.
        docks.removeAll(nullptr);
        // Docks recorded in the top or bottom area come last; the others by
        // their tab index (untabbed and unrecorded ones after the tabbed).
        const auto rank = [this](const CKrDockWidget* dock) {
            const auto found = m_docks.find(layoutKey(dock->GetName()));
            if (found == m_docks.end())
                return std::make_pair(0, INT_MAX);
            const DockWidgetData& data = found->second;
            const bool topOrBottom = !data.floating && (data.dockpos == 4 || data.dockpos == 8);
            return std::make_pair(topOrBottom ? 1 : 0, data.docktabindex == -1 ? INT_MAX : data.docktabindex);
        };
        // The pairs compare by area first, then by tab index: a left dock with tab 2 ranks (0, 2),
        // an untabbed one (0, INT_MAX), a bottom one with tab 0 ranks (1, 0) and comes after both.
        // Docks of equal rank keep the order of the window's list.
        std::stable_sort(docks.begin(), docks.end(),
                         [&rank](const CKrDockWidget* a, const CKrDockWidget* b) { return rank(a) < rank(b); });
        // The dock to bring to the front for each dock position. When several docks of one
        // position are marked on top, the last in the sorted order wins.
        std::map<OdInt32, CKrDockWidget*> fronts;
        for (CKrDockWidget* dock : docks) {
            const auto found = m_docks.find(layoutKey(dock->GetName()));
            if (found != m_docks.end()) {
                // With onlyDock given, the other recorded docks keep their present state, but they
                // still count when the front docks are chosen.
                if (!onlyDock || onlyDock == dock)
                    dock->SetData(found->second);
                if (found->second.visible && found->second.ontop)
                    fronts[found->second.dockpos] = dock;
            } else if (m_kind == 1 && dock->IsDefaultVisible()) {
                // A dock without a record is shown by its own default in a layout of kind 1; in
                // the other kinds it stays as it is.
                dock->SetVisible(true);
            }
        }
        // Raised only after every dock has its data, since placing a later dock could otherwise
        // cover a tab that was already brought to the front.
        for (const auto& front : fronts)
            if (QWidget* widget = layoutWidgetOf(front.second))
                widget->raise();
    }
    if ((parts & kToolBars) && toolBars)
        toolBars->ApplyLayoutToolBars(m_kind, 0);
    if ((parts & kGeometry) && window) {
        if (!m_geometry.isEmpty() && window->restoreGeometry(m_geometry)) {
            // A window kept maximized fills its screen again. Until a window
            // manager maximizes it (without one nobody does) it has the
            // normal geometry, which restoreGeometry moves below the
            // screen's top to leave room for a title bar.
            if (window->isWindow() && (window->windowState() & Qt::WindowMaximized))
                if (QScreen* screen = window->screen())
                    window->setGeometry(screen->availableGeometry());
            return true;
        }
        // Reached when there is no stored geometry or Qt refused it. The window then opens
        // maximized on the recorded screen, or on the primary one if that number no longer exists:
        // index 1 with a single screen fails the test 1 < 1.
        const QList<QScreen*> screens = QGuiApplication::screens();
        QScreen* screen = m_screenIndex >= 0 && m_screenIndex < screens.size() ? screens.at(m_screenIndex)
                                                                                : QGuiApplication::primaryScreen();
        // The window is moved to the screen before it is maximized, so that it is maximized there
        // and not on the screen where it happens to be.
        if (screen)
            window->setGeometry(screen->availableGeometry());
        window->setWindowState(Qt::WindowMaximized);
    }
    return true;
}

// Takes the live state into the records; nothing reaches the store until SaveSettings. Without
// all, only the persistent docks are taken, and toolbars and geometry stay as recorded.
void CKrMainWindowLayoutImpl::Save(QWidget* window, int parts, bool all)
{
    if ((parts & kToolBars) && all)
        if (CKrToolBars* toolBars = krToolBars())
            toolBars->RecordToolBarLayout(m_kind, 0, false);
    if (parts & kDockWidgets)
        if (const CKrMainWindowState* state = GetKrMainWindowState())
            for (CKrDockWidget* dock : state->GetDockWidgets()) {
                // A dock without a name has no key to be found by again. Records of docks that do
                // not exist at the moment are left in place, because m_docks is not cleared here.
                if (!dock || dock->GetName().isEmpty() || (!all && !dock->IsPersistent()))
                    continue;
                m_docks[layoutKey(dock->GetName())] = dock->GetData();
            }
    if ((parts & kGeometry) && all && window) {
        m_geometry = window->saveGeometry();
        // The screen's number in the application's list of screens.
        if (QScreen* screen = window->screen())
            m_screenIndex = QGuiApplication::screens().indexOf(screen);
    }
}

// Replaces the dock records with those of a workspace. The geometry is not touched, as this method
// reads none from a workspace.
void CKrMainWindowLayoutImpl::LoadFromWorkspace(int parts, bool reset)
{
    if (parts & kToolBars)
        if (CKrToolBars* toolBars = krToolBars())
            toolBars->RecordToolBarLayout(m_kind, 1, reset);
    if (!(parts & kDockWidgets))
        return;
    // Cleared before the checks that follow, so each early return leaves the layout without dock
    // records instead of with those of an earlier load.
    m_docks.clear();
    CKrUI* ui = layoutUI();
    if (!ui)
        return;
    CKrUIWorkspace* workspace = nullptr;
    // A layout of kind 0 takes the startup workspace when there is a runtime group, and no docks
    // at all in top-level mode. All other cases take the current workspace.
    if (m_kind == 0 && ui->GetRuntimeGroup()) {
        if (CKrMainWindowImpl::TopLevelModePreference())
            return;
        workspace = ui->GetStartupWorkspace();
    } else {
        workspace = ui->GetCurrentWorkspace();
    }
    CKrUIDockableWindowCollection* items = workspace ? workspace->GetDockableWindows() : nullptr;
    if (!items)
        return;
    for (unsigned i = 0; i < items->GetCount(); ++i)
        if (const CKrUIDockableWindow* item = items->GetAt(i))
            if (item->HasDockWidget())
                m_docks[layoutKey(item->GetObjectName())] = item->GetDockWidgetData();
}

// The pointer leads into the layout's own record: a change through it is a change of the layout.
// It must not be kept across LoadSettings or LoadFromWorkspace, which clear the records.
DockWidgetData* CKrMainWindowLayoutImpl::FindDockWidgetData(const CKrString& name)
{
    const auto found = m_docks.find(layoutKey(name));
    return found == m_docks.end() ? nullptr : &found->second;
}

// A stored record that is not valid counts as missing. With create, a new record is filled from
// the live toolbar and stored over the old one; without it the caller gets null.
ToolBarData* CKrMainWindowLayoutImpl::GetToolBarData(const CKrString& name, bool create)
{
    const QString key = layoutKey(name);
    const auto found = m_toolBars.find(key);
    if (found != m_toolBars.end() && found->second.valid)
        return &found->second;
    if (!create)
        return nullptr;
    ToolBarData record;
    // If the live toolbars cannot give the state, the record is reset, so that nothing half filled
    // is stored.
    if (const CKrToolBars* toolBars = krToolBars())
        if (!toolBars->GetToolBarState(name, record))
            record = ToolBarData();
    ToolBarData& stored = m_toolBars[key];
    stored = record;
    return &stored;
}

// ---------------------------------------------------------------------------
// The settings store

void CKrMainWindowLayoutImpl::LoadSettings(CKrSettings& store, int parts, CKrString layoutName)
{
    const CKrString group(windowGroup());
    // A store without a version key is taken as version 1, the older form. An empty store goes the
    // same way, and its conversion finds nothing to read.
    int version = 1;
    if (store.ContainsKey(group, CKrString(kKrMainWindowVersionKey)))
        version = store.GetValue<int>(group, CKrString(kKrMainWindowVersionKey));
    if (version == 1)
        ConvertLegacySettings(store, layoutName);
    // After a conversion the local version is still 1, although the store now has the present
    // form, so both values are accepted. With any other version the toolbar and dock records stay
    // as they were; the geometry is read all the same.
    if (version == 1 || version == kKrMainWindowLayoutVersion) {
        if (parts & kToolBars) {
            m_toolBars.clear();
            const CKrString toolBarsGroup(windowGroup(kKrMainWindowToolBarsKey));
            for (const CKrString& name : store.GetChildGroups(toolBarsGroup)) {
                const CKrString sub(toolBarsGroup + QLatin1Char('/') + name);
                ToolBarData record;
                record.valid = true;
                record.visible = store.GetValue<bool>(sub, CKrString("visible"));
                record.dockArea = store.GetValue<int>(sub, CKrString("area"));
                record.dockRow = store.GetValue<int>(sub, CKrString("row"));
                record.dockColumn = store.GetValue<int>(sub, CKrString("column"));
                record.floating = store.GetValue<bool>(sub, CKrString("floating"));
                // The position is one text, x and y with a semicolon between: "120;40" gives x 120
                // and y 40. A missing value splits into a single empty part, and the record keeps
                // its initial position.
                const QStringList position =
                    store.GetVariant(sub, CKrString("position")).toString().split(QLatin1Char(';'));
                if (position.size() >= 2) {
                    record.x = position.at(0).toInt(); // no number: 0
                    record.y = position.at(1).toInt();
                }
                m_toolBars[layoutKey(name)] = record;
            }
        }
        if (parts & kDockWidgets) {
            m_docks.clear();
            // Sizes stored without the mark were stored in device-independent
            // pixels: they are scaled once, and the next save marks them.
            const bool savedDpi = store.ContainsKey(group, CKrString(kKrMainWindowSavedDpiKey));
            const double factor = CKrUtils::dpiFactor();
            std::map<QString, OdInt32> collected;
            const CKrString docksGroup(windowGroup(kKrMainWindowDockWidgetsKey));
            for (const CKrString& name : store.GetChildGroups(docksGroup)) {
                const CKrString sub(docksGroup + QLatin1Char('/') + name);
                const auto readInt = [&store, &sub](const char* key) {
                    return OdInt32(store.GetValue<int>(sub, CKrString(QString::fromLatin1(key))));
                };
                const auto readBool = [&store, &sub](const char* key) {
                    return store.GetValue<bool>(sub, CKrString(QString::fromLatin1(key)));
                };
                DockWidgetData data;
                data.x = readInt("x");
                data.y = readInt("y");
                data.w = readInt("w");
                data.h = readInt("h");
                data.widW = readInt("widW");
                data.widH = readInt("widH");
                data.visible = readBool("visible");
                data.ontop = readBool("ontop");
                data.docktabindex = readInt("docktabindex");
                data.floating = readBool("floating");
                data.dockpos = readInt("dockpos");
                data.isautohideenabled = readBool("isautohideenabled");
                // Only w and h are scaled: at a factor of 1.5 an unmarked width of 200 becomes
                // 300. SaveSettings sets the mark when it writes docks, which keeps the next load
                // from making it 450.
                if (factor > 1.0 && !savedDpi) {
                    data.w = OdInt32(factor * data.w);
                    data.h = OdInt32(factor * data.h);
                }
                // Collected are the visible docks that are tabbed or on top, and the recovery
                // manager's dock even when it is hidden, since the adjustment has to be able to
                // show it.
                const QString key = layoutKey(name);
                m_docks[key] = data;
                // What the recovery adjustment may move.
                if (data.visible && (data.docktabindex != -1 || data.ontop))
                    collected[key] = data.docktabindex;
                else if (key == QLatin1String("drawingrecoverymanager"))
                    collected[key] = data.docktabindex;
            }
            ApplyRecoveryLayout(collected);
        }
    }
    if (parts & kGeometry) {
        // A missing geometry gives an empty array and a missing screen number gives -1; Restore
        // then maximizes the window on the primary screen.
        m_geometry = store.GetVariant(group, CKrString(kKrMainWindowGeometryKey)).toByteArray();
        m_screenIndex = store.ContainsKey(group, CKrString(kKrMainWindowScreenIndexKey))
                            ? store.GetValue<int>(group, CKrString(kKrMainWindowScreenIndexKey))
                            : -1;
    }
}

// Writes the records of the given parts; the keys of the other parts keep their stored values. The
// version is written whatever the parts are, which stops a later load from converting the store
// again.
void CKrMainWindowLayoutImpl::SaveSettings(CKrSettings& store, int parts)
{
    const CKrString group(windowGroup());
    store.SetIntValue(group, CKrString(kKrMainWindowVersionKey), kKrMainWindowLayoutVersion);
    if (parts & kToolBars) {
        const QString toolBarsGroup = windowGroup(kKrMainWindowToolBarsKey);
        // The whole group goes first, otherwise toolbars that no longer have a record would stay
        // in the store and come back at the next load. The docks below are handled the same way.
        store.RemoveGroup(CKrString(toolBarsGroup));
        for (const auto& entry : m_toolBars) {
            const ToolBarData& record = entry.second;
            if (!record.valid)
                continue;
            const CKrString sub(toolBarsGroup + QLatin1Char('/') + entry.first);
            store.SetBoolValue(sub, CKrString("visible"), record.visible);
            store.SetIntValue(sub, CKrString("area"), record.dockArea);
            store.SetIntValue(sub, CKrString("row"), record.dockRow);
            store.SetIntValue(sub, CKrString("column"), record.dockColumn);
            store.SetBoolValue(sub, CKrString("floating"), record.floating);
            store.SetVariant(sub, CKrString("position"), QStringLiteral("%1;%2").arg(record.x).arg(record.y));
        }
    }
    if (parts & kDockWidgets) {
        const QString docksGroup = windowGroup(kKrMainWindowDockWidgetsKey);
        store.RemoveGroup(CKrString(docksGroup));
        for (const auto& entry : m_docks) {
            const DockWidgetData& data = entry.second;
            const CKrString sub(docksGroup + QLatin1Char('/') + entry.first);
            const auto writeInt = [&store, &sub](const char* key, int value) {
                store.SetIntValue(sub, CKrString(QString::fromLatin1(key)), value);
            };
            const auto writeBool = [&store, &sub](const char* key, bool value) {
                store.SetBoolValue(sub, CKrString(QString::fromLatin1(key)), value);
            };
            writeInt("x", data.x);
            writeInt("y", data.y);
            writeInt("w", data.w);
            writeInt("h", data.h);
            writeInt("widW", data.widW);
            writeInt("widH", data.widH);
            writeBool("visible", data.visible);
            writeBool("ontop", data.ontop);
            writeInt("docktabindex", data.docktabindex);
            writeBool("floating", data.floating);
            writeInt("dockpos", data.dockpos);
            writeBool("isautohideenabled", data.isautohideenabled);
        }
        // The sizes just written are the screen's own: a later load must
        // not scale them again.
        store.SetIntValue(group, CKrString(kKrMainWindowSavedDpiKey), 1);
    }
    if (parts & kGeometry) {
        store.SetVariant(group, CKrString(kKrMainWindowGeometryKey), m_geometry);
        store.SetIntValue(group, CKrString(kKrMainWindowScreenIndexKey), m_screenIndex);
    }
}

// ---------------------------------------------------------------------------
// The older form

void CKrMainWindowLayoutImpl::ConvertLegacySettings(CKrSettings& store, const CKrString& layoutName)
{
    // The layout's own group is asked first, the window's group second. Both reads fill the
    // records of this object, SaveSettings writes them in the present form, and LoadSettings then
    // reads them back like any other store.
    const CKrString group(windowGroup());
    QByteArray state = store.GetVariant(CKrString(windowGroup(layoutName)), CKrString(kKrMainWindowLayoutKey))
                           .toByteArray();
    if (state.isEmpty())
        state = store.GetVariant(group, CKrString(kKrMainWindowLayoutKey)).toByteArray();
    // The result is not needed: whatever was read before a damaged place stays in the records, and
    // the separate dock entries below are still applied.
    ReadLegacyState(state);
    store.Remove(group, CKrString(kKrMainWindowLayoutKey));

    // The older store lists the dock names in one text, separated by bars, and keeps a block of
    // bytes for each under its name.
    const QStringList names = store.GetVariant(group, CKrString(kKrMainWindowDockWidgetsKey))
                                  .toString()
                                  .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        const QByteArray bytes = store.GetVariant(group, CKrString(name)).toByteArray();
        if (!bytes.isEmpty()) {
            // The record may already exist from the state read above. These fields overwrite it,
            // while the dock position, which the block does not contain, stays as the state gave
            // it.
            DockWidgetData& data = m_docks[layoutKey(name)];
            QDataStream stream(bytes);
            // The stream holds 32-bit numbers, so they are read into variables of exactly that
            // size and then copied. The order of the reads is the format and cannot be changed.
            qint32 x = 0, y = 0, w = 0, h = 0;
            stream >> data.visible >> data.floating >> x >> y >> w >> h >> data.ontop;
            data.x = x;
            data.y = y;
            data.w = w;
            data.h = h;
        }
        store.Remove(group, CKrString(name));
    }
    store.Remove(group, CKrString(kKrMainWindowDockWidgetsKey));
    // The converted sizes are still the older store's: written without the
    // mark, they are scaled once when read, as they always were.
    const bool savedDpi = store.ContainsKey(group, CKrString(kKrMainWindowSavedDpiKey));
    // The mark must be looked up before this call, because SaveSettings always sets it when it
    // writes docks.
    SaveSettings(store, kAll);
    if (!savedDpi)
        store.Remove(group, CKrString(kKrMainWindowSavedDpiKey));
}

// Reads the bytes of QMainWindow::saveState without a window, straight into m_toolBars and
// m_docks. It returns false at the first thing it does not know; records made up to then are kept.
// Empty input fails at the header.
bool CKrMainWindowLayoutImpl::ReadLegacyState(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    qint32 marker = 0, version = -1;
    stream >> marker >> version;
    if (stream.status() != QDataStream::Ok || marker != 255 || version != 0)
        return false;
    const bool topLevelMode = CKrMainWindowImpl::TopLevelModePreference();
    while (!stream.atEnd()) {
        uchar section = 0;
        stream >> section;
        if (section == kLegacyToolBarState || section == kLegacyToolBarStateEx) {
            qint32 lines = 0;
            stream >> lines;
            for (qint32 line = 0; line < lines; ++line) {
                qint32 areaIndex = -1, count = 0;
                stream >> areaIndex >> count;
                // Checked for each line, so a damaged line count cannot keep the loop running past
                // the end of the data, and the index is fit for kLegacyAreas.
                if (stream.status() != QDataStream::Ok || areaIndex < 0 || areaIndex > 3)
                    return false;
                for (qint32 column = 0; column < count; ++column) {
                    QString name;
                    uchar flags = 0;
                    qint32 position = 0, size = 0;
                    quint32 geom0 = 0, geom1 = 0;
                    stream >> name >> flags >> position >> size >> geom0;
                    if (section == kLegacyToolBarStateEx)
                        stream >> geom1;
                    if (stream.status() != QDataStream::Ok)
                        return false;
                    // Bit 0 of the first word says that the toolbar floats, the 16 bits above it
                    // hold x plus 32767, and the low 16 bits of the second word hold y the same
                    // way. A first word of 65735 is odd, and 65735 >> 1 is 32867, so x is 100.
                    const bool floats = section == kLegacyToolBarStateEx && (geom0 & 1);
                    // Skipped only after all its fields have been read, so the stream stands at
                    // the next toolbar.
                    if (name.isEmpty())
                        continue;
                    ToolBarData& record = m_toolBars[layoutKey(name)];
                    record.valid = true;
                    record.visible = flags & 1;
                    record.floating = floats || topLevelMode;
                    record.x = floats ? int((geom0 >> 1) & 0xffff) - 32767 : 0;
                    record.y = floats ? int(geom1 & 0xffff) - 32767 : 0;
                    record.dockArea = kLegacyAreas[areaIndex];
                    record.dockRow = line;
                    // The toolbar's index within its line, as the live
                    // toolbars record it: the line's order survives.
                    record.dockColumn = column;
                }
            }
        } else if (section == kLegacyDockState) {
            qint32 areas = 0;
            stream >> areas;
            for (qint32 i = 0; i < areas; ++i) {
                qint32 areaIndex = -1;
                QSize size;
                // The size of the area is read only to move the stream on; the same goes for the
                // central size and the four corners after the areas.
                stream >> areaIndex >> size;
                if (stream.status() != QDataStream::Ok || areaIndex < 0 || areaIndex > 3)
                    return false;
                if (!ReadLegacyDockArea(stream, kLegacyAreas[areaIndex]))
                    return false;
            }
            QSize central;
            stream >> central;
            if (stream.status() != QDataStream::Ok)
                return false;
            qint32 corner = 0;
            for (int i = 0; i < 4; ++i)
                stream >> corner;
        } else {
            return false;
        }
    }
    return true;
}

// Reads one level of a dock area and calls itself for nested sequences. The area is passed down
// unchanged, so a dock deep inside the left area is still recorded as left. Docks that share a tab
// group get no tab index here.
bool CKrMainWindowLayoutImpl::ReadLegacyDockArea(QDataStream& stream, int area, int depth)
{
    // Qt nests a few levels at most; a damaged blob must not run the stack
    // out.
    if (depth > kLegacyMaxNesting)
        return false;
    // Tabs and sequences differ only in the extra number of the current tab. It has to be read,
    // though it is not used, or the orientation and count would be taken from the wrong bytes.
    uchar marker = 0;
    stream >> marker;
    if (marker != kLegacyTabMarker && marker != kLegacySequenceMarker)
        return false;
    if (marker == kLegacyTabMarker) {
        qint32 currentTab = 0;
        stream >> currentTab;
    }
    uchar orientation = 0;
    qint32 count = 0;
    stream >> orientation >> count;
    if (stream.status() != QDataStream::Ok)
        return false;
    for (qint32 i = 0; i < count; ++i) {
        uchar item = 0;
        stream >> item;
        if (item == kLegacyWidgetMarker) {
            QString name;
            uchar flags = 0;
            qint32 values[4] = {0, 0, 0, 0};
            stream >> name >> flags >> values[0] >> values[1] >> values[2] >> values[3];
            if (stream.status() != QDataStream::Ok)
                return false;
            if (name.isEmpty())
                continue;
            DockWidgetData& data = m_docks[layoutKey(name)];
            // Bit 1 of the flags marks a floating dock, and only then are the four numbers its
            // place and size. For a docked one they are dropped, and the area is recorded.
            if (flags & 2) {
                data.x = values[0];
                data.y = values[1];
                data.w = values[2];
                data.h = values[3];
                data.floating = true;
            } else {
                data.dockpos = area;
                data.floating = false;
            }
            data.isautohideenabled = false;
        } else if (item == kLegacySequenceMarker) {
            // Four numbers stand before the nested level and have to be passed over to reach its
            // marker.
            qint32 dropped = 0;
            for (int k = 0; k < 4; ++k)
                stream >> dropped;
            if (!ReadLegacyDockArea(stream, area, depth + 1))
                return false;
        } else {
            return false;
        }
    }
    return stream.status() == QDataStream::Ok;
}

// ---------------------------------------------------------------------------
// Drawing recovery

namespace {
CKrSystemFiles* layoutFiles()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    // Without a profile, or when the profile manager throws, there are no system files, and
    // ApplyRecoveryLayout leaves the layout alone.
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        return profile ? profile->GetSystemFiles() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}

// The recovery marker in the profile's temporary folder.
bool layoutRecoveryWaiting(CKrSystemFiles* files)
{
    // Both conditions are needed: RECOVERYMODE must be 2 and the marker file must exist. The null
    // check comes first because files is used right after it.
    if (!files || KrReadVariableNumber("RECOVERYMODE") != 2)
        return false;
    QString folder = files->GetTempPath();
    if (folder.isEmpty())
        return false;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return QFileInfo::exists(folder + QStringLiteral("DRM.scr"));
}

// Whether anything of the listed drawing is left to recover from.
bool layoutRecoverable(const QDomElement& info, const QString& autoSaveFolder)
{
    // One surviving file is enough: the automatic save, the backup beside the drawing, the drawing
    // itself or the recovery file. SaveFile is a name within the automatic save folder, while
    // RecoveryFile is used as a path as it stands.
    const QString file = info.attribute(QStringLiteral("File"));
    const QString saveFile = info.attribute(QStringLiteral("SaveFile"));
    const QString recoveryFile = info.attribute(QStringLiteral("RecoveryFile"));
    if (!saveFile.isEmpty() && QFileInfo::exists(autoSaveFolder + saveFile))
        return true;
    if (!file.isEmpty()) {
        const QFileInfo drawing(file);
        // Only the last extension is replaced: "plan.v2.dwg" leads to "plan.v2.bak".
        const QString backup = drawing.path() + QDir::separator() + drawing.completeBaseName() + QStringLiteral(".bak");
        if (QFileInfo::exists(backup) || drawing.exists())
            return true;
    }
    return !recoveryFile.isEmpty() && QFileInfo::exists(recoveryFile);
}
} // namespace

// Brings the recovery manager's dock to the front when at least one listed drawing can still be
// recovered. Any failed check, such as a missing list or a wrong root element, leaves the records
// as loaded. Only records change here; the window follows at the next Restore.
void CKrMainWindowLayoutImpl::ApplyRecoveryLayout(const std::map<QString, OdInt32>& collected)
{
    CKrSystemFiles* files = layoutFiles();
    if (collected.empty() || !layoutRecoveryWaiting(files))
        return;
    QFile list(CKrUtils::userDataRoot() + QStringLiteral("/DrawingRecoverData.xml"));
    QDomDocument document;
    if (!list.open(QIODevice::ReadOnly) || !document.setContent(&list, true))
        return;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("List"))
        return;
    // SaveFile names are simply appended to this folder, so it needs a slash at its end.
    QString autoSaveFolder = files->GetAutoSavePath();
    if (!autoSaveFolder.isEmpty() && !autoSaveFolder.endsWith(QLatin1Char('/')))
        autoSaveFolder += QLatin1Char('/');
    bool recoverable = false;
    for (QDomElement info = root.firstChildElement(QStringLiteral("RecoveryInfo")); !info.isNull() && !recoverable;
         info = info.nextSiblingElement(QStringLiteral("RecoveryInfo")))
        recoverable = layoutRecoverable(info, autoSaveFolder);
    if (!recoverable)
        return;
    for (const auto& entry : collected) {
        const auto found = m_docks.find(entry.first);
        if (found == m_docks.end())
            continue;
        DockWidgetData& data = found->second;
        if (entry.first == QLatin1String("drawingrecoverymanager")) {
            // The manager takes the first tab and is shown even if it was recorded as hidden.
            data.docktabindex = 0;
            data.visible = true;
            data.ontop = true;
        } else {
            // The others move one place back to make room: tab 0 becomes 1, tab 2 becomes 3, and
            // an untabbed dock (-1) gets 1. They lose the on-top mark, so Restore does not raise
            // them over the manager.
            data.docktabindex = entry.second == -1 ? 1 : entry.second + 1;
            data.ontop = false;
        }
    }
}

// Has to run before a layout is asked of the factory. Each request makes a new layout object with
// its own records, owned by the caller; the kind decides, among other things, which workspace
// LoadFromWorkspace reads.
void KrRegisterMainWindowLayouts()
{
    SetKrMainWindowLayoutFactory(
        [](int kind) -> std::unique_ptr<CKrMainWindowLayout> { return std::make_unique<CKrMainWindowLayoutImpl>(kind); });
}
