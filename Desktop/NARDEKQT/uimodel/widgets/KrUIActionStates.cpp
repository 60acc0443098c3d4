// The state rules of the definitions' menu actions: what the drawing's
// undo stack, in-place editing, selection, remembered dimension styles,
// clipboard and services make of an entry each time a menu is built.
#include "KrActiveDocument.h"
#include "KrCommandToken.h"
#include "KrCustBlockUtils.h"
#include "KrDatabase.h"
#include "KrDbExtension.h"
#include "KrDimBoundingBoxes.h"
#include "KrDocumentManager.h"
#include "KrDocumentSelection.h"
#include "KrHistoryStack.h"
#include "KrHostAppServices.h"
#include "KrInPlaceEditing.h"
#include "KrKitExtensions.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIActions.h"
#include "KrUIControls.h"
#include "OdDbSymbolTables.h"
#include "OdDbTable.h"
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
// The native clipboard format of drawings copied by the other drawing
// program, plain (X11, Wayland) and as Qt names a Windows format.
const QLatin1String kNativeFormat("AutoCAD.r");
const QLatin1String kWindowsMime("application/x-qt-windows-mime;value=\"");

// Plain pointers that own nothing, looked up anew for each state call and not meant to be kept
// after it.
struct Drawing
{
    CKrDocument* document = nullptr;
    OdDbDatabase* database = nullptr;
    // Must hold before either pointer is dereferenced. The rules below test it first and rely on
    // short-circuit evaluation for the rest.
    bool open() const { return document && database; }
};

Drawing activeDrawing()
{
    Drawing drawing;
    drawing.document = ACTIVE_DOCUMENT();
    if (drawing.document)
        drawing.database = drawing.document->GetDatabase().get();
    return drawing;
}

CKrHostAppServices* host()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// An empty name stands for no reference edit, and a missing host gives the same answer, so callers
// need no separate check.
QString refEditName()
{
    CKrHostAppServices* h = host();
    return h ? QString(h->getREFEDITNAME()) : QString();
}

QString blockEditName()
{
    CKrHostAppServices* h = host();
    return h ? QString(h->getBEDITNAME()) : QString();
}

// The innermost in-place edit kept by the drawing under the key, or null.
CKrRefEditBlockState* innermostEdit(OdDbDatabase* database, const char* key)
{
    // The history belongs to CKrDatabase, so a null database or one of another class simply has no
    // edit to report.
    auto* drawing = dynamic_cast<CKrDatabase*>(database);
    if (!drawing)
        return nullptr;
    CKrDatabaseHistory* history = nullptr;
    // A history that cannot be had counts as no edit in progress, so building a menu does not fail
    // on it.
    try {
        history = drawing->GetDatabaseHistory();
    } catch (const OdError&) {
        return nullptr;
    }
    // Top is asked only of a stack with entries. The callers pass "REFEDIT" or "BEDIT", which keep
    // separate stacks.
    CKrHistoryStack* stack = history ? history->GetHistory(CKrString(QLatin1String(key))) : nullptr;
    return stack && stack->Size() > 0 ? KrRefEditBlockStateOf(stack->Top()) : nullptr;
}

// Dereferences the document, so open() has to be checked first. A document without a command
// context counts as idle.
bool noCommandRunning(const Drawing& drawing)
{
    CKrCommandContext* context = drawing.document->GetCommandContext();
    return !context || context->GetTokenCount() == 0;
}

// Goes by the ending of the run-time class name, so the various dimension classes count without
// being listed, and an object that could not be opened does not.
bool isDimension(const OdDbObjectPtr& object)
{
    return object && object->isA() && QString(object->isA()->name()).endsWith(QLatin1String("Dimension"));
}

// The last-used dimension styles' names that the drawing remembers.
QStringList lastUsedDimensionStyles(OdDbDatabase* database)
{
    QStringList names;
    CKrDbExtension* extension = GetKrDbExtension();
    if (!extension || !database)
        return names;
    // The names keep the order of the id array, which decides the menu entry each one lands in. An
    // id that does not open as a dimension style ends the whole list with an exception, which is
    // not caught here or in KrUIApplyMenuActionState.
    for (const OdDbObjectId& id : extension->GetLastUsedDimStyleIdArray(database)) {
        OdDbObjectPtr object = id.openObject();
        OdDbDimStyleTableRecord* style = OdDbDimStyleTableRecord::cast(object.get());
        if (!style)
            throw OdError(eNotThatKindOfClass);
        names << QString(style->getName());
    }
    return names;
}

bool pasteOriginalAllowed()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return false;
    // The first format with a matching prefix decides: if its data is empty the answer is no, even
    // if a later format would match too. Comparing prefixes lets any version suffix after the name
    // pass.
    for (const QString& format : data->formats())
        if (format.startsWith(kNativeFormat, Qt::CaseInsensitive) ||
            format.startsWith(kWindowsMime + kNativeFormat, Qt::CaseInsensitive))
            return !data->data(format).isEmpty();
    return false;
}

// Compares ids with exact case, so the caller passes them in upper case. The entry is hidden when
// the bounding box service is missing, and otherwise shown and only enabled or disabled.
void boundingBoxState(const QString& id, const Drawing& drawing, QAction* action)
{
    const CKrDimBoundingBoxes* boxes = GetKrDimBoundingBoxes();
    if (!boxes) {
        action->setVisible(false);
        action->setEnabled(false);
        return;
    }
    action->setVisible(true);
    bool enabled = false;
    if (drawing.open() && boxes->HasBoundingBoxes(drawing.database)) {
        // Other selected objects are dropped rather than blocking the entry, so a mixed selection
        // is judged by its boxes alone.
        std::vector<OdDbObjectId> selected;
        for (const OdDbObjectId& object : KrSelectedObjects(drawing.document))
            if (boxes->IsBoundingBox(object))
                selected.push_back(object);
        if (id == QLatin1String("ID_DIMBOUNDINGBOXESCM")) {
            enabled = !selected.empty();
        } else {
            // If the classification fails, enabled keeps its false and the entry is greyed out.
            std::vector<bool> flags;
            if (boxes->ClassifyBoxes(drawing.database, selected, flags)) {
                // With an empty selection and no flags both searches fail, so none of the entries
                // judged by flags is enabled.
                const bool anyClear = std::find(flags.begin(), flags.end(), false) != flags.end();
                const bool anySet = std::find(flags.begin(), flags.end(), true) != flags.end();
                if (id == QLatin1String("ID_DIMBOUNDINGBOXCM")) {
                    bool emptyBox = false;
                    // One empty box is enough, so the search ends there. It also ends at a box
                    // whose dimensions cannot be read, and boxes after that one are not looked at.
                    for (const OdDbObjectId& box : selected) {
                        std::vector<OdDbObjectId> dimensions;
                        if (!boxes->GetBoxDimensions(drawing.database, box, dimensions))
                            break;
                        if (dimensions.empty()) {
                            emptyBox = true;
                            break;
                        }
                    }
                    enabled = anyClear && emptyBox;
                } else if (id == QLatin1String("ID_APPENDTODIMBOUNDINGBOXCM")) {
                    enabled = anyClear && boxes->CanAppend(drawing.database, selected);
                } else {
                    // The remaining ids, for deleting, removing and updating, share this rule: at
                    // least one flag must be set.
                    enabled = anySet;
                }
            }
        }
    }
    action->setEnabled(enabled);
    // Runs after setEnabled and for enabled entries only, so the service has the last word on how
    // a usable entry looks.
    if (enabled)
        boxes->AdjustMenuAction(id, action);
}

// Whether the service offers the feature decides if the entry is seen, and the drawing decides if
// it can be used. With no drawing open, or one without boxes, an offered entry stays visible but
// grey.
void dimensionFeatureState(bool autoArrange, const Drawing& drawing, QAction* action)
{
    const CKrDimBoundingBoxes* boxes = GetKrDimBoundingBoxes();
    const bool offered = boxes && (autoArrange ? boxes->OffersAutoArrange() : boxes->OffersAutoDimension());
    action->setVisible(offered);
    action->setEnabled(offered && drawing.open() && boxes->HasBoundingBoxes(drawing.database));
}

bool is(const QString& id, const char* name)
{
    return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isOneOf(const QString& id, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (is(id, name))
            return true;
    return false;
}

// The one selected object, or null.
OdDbObjectId singleSelection(const Drawing& drawing)
{
    // Dereferences the document, so callers check open() first. Two or more objects give the same
    // null id as none.
    const std::vector<OdDbObjectId> selected = KrSelectedObjects(drawing.document);
    return selected.size() == 1 ? selected.front() : OdDbObjectId();
}
} // namespace

// The first matching branch applies, and each sets only the properties it governs. Some branches
// only disable, or return without touching the action, so they count on it arriving enabled and
// visible, as KrUICreateMenuAction leaves it after its reset.
void KrUIApplyMenuActionState(const CKrUIItemDefinition& definition, QAction* action)
{
    if (!action)
        return;
    const QString id = definition.GetId();
    const Drawing drawing = activeDrawing();

    if (is(id, "ID_U") || is(id, "ID_REDO")) {
        const bool redo = is(id, "ID_REDO");
        // Undo and redo are held back while a command has tokens on its context, even if the
        // database has steps to offer.
        action->setEnabled(drawing.open() && noCommandRunning(drawing) &&
                           (redo ? drawing.database->hasRedo() : drawing.database->hasUndo()));
    } else if (is(id, "ID_EDITCOMPONENT")) {
        // Editing can start only when neither a reference edit nor a block edit is under way. The
        // save, add and remove entries that follow need the reference edit and still exclude the
        // block edit.
        action->setEnabled(drawing.open() && refEditName().isEmpty() && blockEditName().isEmpty());
    } else if (isOneOf(id, {"ID_SAVECOMPONENT", "ID_ADDELEMENTS", "ID_REMOVEELEMENTS"})) {
        action->setEnabled(drawing.open() && !refEditName().isEmpty() && blockEditName().isEmpty());
    } else if (is(id, "ID_CLOSECOMPONENT")) {
        // A reference edit named EDITPATTERN is closed by ID_CLOSEPATTERN instead. In an open
        // drawing with no block edit, exactly one of the two close entries is therefore enabled
        // during a reference edit.
        const QString name = refEditName();
        action->setEnabled(drawing.open() && !name.isEmpty() &&
                           name.compare(QLatin1String("EDITPATTERN"), Qt::CaseInsensitive) != 0 &&
                           blockEditName().isEmpty());
    } else if (is(id, "ID_CLOSEPATTERN")) {
        action->setEnabled(drawing.open() &&
                           refEditName().compare(QLatin1String("EDITPATTERN"), Qt::CaseInsensitive) == 0 &&
                           blockEditName().isEmpty());
    } else if (is(id, "ID_EDITBASEPOINT")) {
        // Only a state known to be an external reference blocks the entry. When no state is found
        // on the stack, the name alone decides.
        const CKrRefEditBlockState* edit = drawing.open() ? innermostEdit(drawing.database, "REFEDIT") : nullptr;
        action->setEnabled(drawing.open() && !refEditName().isEmpty() && !(edit && edit->IsXref()));
    } else if (is(id, "ID_QUICKGROUP")) {
        if (drawing.open())
            action->setEnabled(CKrGroupHandler::canGroup(drawing.document));
    } else if (is(id, "ID_QUICKUNGROUP")) {
        if (drawing.open())
            action->setEnabled(CKrGroupHandler::canUngroup(drawing.document));
    } else if (isOneOf(id, {"ID_QUICKGROUP_ADD", "ID_QUICKGROUP_REMOVE", "ID_QUICKGROUP_RENAME"})) {
        // These entries are hidden rather than greyed out, and they follow the same test as
        // ungrouping.
        if (drawing.open())
            action->setVisible(CKrGroupHandler::canUngroup(drawing.document));
    } else if (is(id, "ID_NEWDIMENSIONSTYLE0")) {
        if (drawing.open() && drawing.document->GetCommandContext()) {
            int dimensions = 0;
            for (const OdDbObjectId& object : KrSelectedObjects(drawing.document))
                if (isDimension(object.openObject()))
                    ++dimensions;
            // Two or more selected dimensions disable the entry. With one or none the action keeps
            // the state it came with.
            if (dimensions >= 2)
                action->setEnabled(false);
        }
    } else if (id.startsWith(QLatin1String("ID_LASTUSEDDIMSTYLE"), Qt::CaseInsensitive) && id.size() == 20 &&
               id.at(19) >= QLatin1Char('1') && id.at(19) <= QLatin1Char('5')) {
        if (drawing.open()) {
            // The prefix has 19 characters, so the character at index 19 is the digit, 1 to 5.
            // With two remembered styles, ID_LASTUSEDDIMSTYLE2 shows styles.at(1), while
            // ID_LASTUSEDDIMSTYLE3 is hidden because 2 < 3.
            const int n = id.at(19).digitValue();
            const QStringList styles = lastUsedDimensionStyles(drawing.database);
            if (styles.size() < n) {
                action->setVisible(false);
            } else {
                action->setVisible(true);
                action->setText(styles.at(n - 1));
                action->setToolTip(styles.at(n - 1));
            }
        }
    } else if (is(id, "ID_PASTE_ORIG")) {
        action->setEnabled(false);
        if (pasteOriginalAllowed())
            action->setEnabled(true);
    } else if (isOneOf(id, {"ID_WINDOWS_CASCADE", "ID_WINDOWS_TILE_HORZ", "ID_WINDOWS_TILE_VERT"})) {
        // Arranging windows needs several of them, so single-document mode disables these entries,
        // and so does a missing host.
        CKrHostAppServices* h = host();
        action->setEnabled(h && !h->getSDI());
    } else if (isOneOf(id, {"ID_DIMBOUNDINGBOXESCM", "ID_DIMBOUNDINGBOXCM", "ID_DELDIMBOUNDINGBOXCM",
                            "ID_APPENDTODIMBOUNDINGBOXCM", "ID_REMOVEFROMDIMBOUNDINGBOXCM",
                            "ID_UPDATEDIMBOUNDINGBOXCM"})) {
        // Ids match in any case here, but boundingBoxState compares exactly, hence the conversion.
        boundingBoxState(id.toUpper(), drawing, action);
    } else if (is(id, "ID_AUTOARRANGE") || is(id, "ID_AUTODIMENSION")) {
        dimensionFeatureState(is(id, "ID_AUTOARRANGE"), drawing, action);
    } else if (isOneOf(id, {"ID_CUSTOMBLOCK_VISIBILITY_STATES", "ID_CUSTOMBLOCK_SHOW", "ID_CUSTOMBLOCK_HIDE",
                            "ID_CUSTOMBLOCK_VISIBILITY_MODE", "ID_CUSTOMBLOCK_VISIBILITYSELECT"})) {
        // Outside a block edit nothing is set and the action stays as it came.
        if (!blockEditName().isEmpty()) {
            // The block-editor record: the innermost block edit; its flag
            // is set when the block belongs to an external drawing.
            const CKrRefEditBlockState* edit = drawing.open() ? innermostEdit(drawing.database, "BEDIT") : nullptr;
            CKrCustBlockUtils* utils = CKrCustBlockUtils::Get();
            action->setEnabled(edit && !edit->IsXref() && utils &&
                               utils->AcceptsBlock(drawing.document, edit->GetBlockId()));
        }
    } else if (is(id, "ID_UPDATESHEETLISTTABLE")) {
        // A null id is not opened. The null object then fails the table cast, which hides the
        // entry before the table utilities are asked.
        const OdDbObjectId only = drawing.open() ? singleSelection(drawing) : OdDbObjectId();
        OdDbObjectPtr object = only.isNull() ? OdDbObjectPtr() : only.openObject();
        // The drawing kit's tables here keep no cell grid of their own: the
        // range runs from the first cell to the table's last (-1, -1).
        action->setVisible(OdDbTable::cast(object.get()) &&
                           CKrTableUtils::IsSheetListTableMenuVisible(only, 0, 0, -1, -1));
    } else if (is(id, "ID_UPDATEDATALINK_U") || is(id, "ID_UPDATEDATALINK_W")) {
        // Unlike the sheet list rule, this greys the entry out instead of hiding it, and leaves it
        // to HasDataLink to judge what kind of object is selected.
        const OdDbObjectId only = drawing.open() ? singleSelection(drawing) : OdDbObjectId();
        action->setEnabled(!only.isNull() && CKrTableUtils::HasDataLink(only, -1, -1, -1, -1));
    }
}
