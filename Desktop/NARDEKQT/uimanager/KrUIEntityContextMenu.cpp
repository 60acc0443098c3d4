// The right click in a drawing view: the command-mode, default or edit
// menu, the edit menu extended by the object menu of the selection's kind,
// or Enter where the menu is switched off or typed text waits.
#include "KrUIMouseSupport.h"
#include "KrAssocPatternUtils.h"
#include "KrConstraints.h"
#include "KrCustBlockUtils.h"
#include "KrDrawingQueries.h"
#include "KrObjectAnnotationContext.h"
#include "KrUtils.h"
#include "OdEdCommandStack.h"
#include "OdError.h"
#include <functional>

namespace {
// A null class answers false, so callers may ask without checking whether a common class was
// found.
bool uiEntityIsKind(const OdRxClass* cls, const OdRxClass* kind)
{
    return cls && cls->isDerivedFrom(kind);
}

// The selection's ids in order.
OdArray<OdDbObjectId> uiEntitySelectedIds(const CKrSelectionSet& selection)
{
    OdArray<OdDbObjectId> ids;
    for (int i = 0; i < selection.GetCount(); ++i)
        ids.append(selection.GetAt(i));
    return ids;
}

// Turns any exception from opening into a null pointer, so one object that cannot be opened does
// not abort the whole right click. Callers have to expect null.
OdDbObjectPtr uiEntityOpen(const OdDbObjectId& id)
{
    try {
        return id.openObject(OdDb::kForRead);
    } catch (...) {
        return OdDbObjectPtr();
    }
}

// The dimension kinds whose extension lines can be updated: rotated,
// aligned, angular by two lines or three points, ordinate (the kind in the
// low bits of the dimension's type).
bool uiEntityHasExtensionLines(const OdDbObject* object)
{
    const auto* dimension = dynamic_cast<const OdDbDimension*>(object);
    if (!dimension)
        return false;
    // The mask drops the flag bits: 0xA0 gives 0, a rotated dimension, and is accepted, while 0x24
    // gives 4 and falls to the default.
    switch (dimension->dimensionType() & 0x0F) {
    case 0:
    case 1:
    case 2:
    case 5:
    case 6: return true;
    default: return false;
    }
}

// The running command's global name and whether its flags carry the bit
// that asks for its menu whatever SHORTCUTMENU says.
void uiEntityRunningCommand(CKrDocument* document, QString& name, bool& ownMenu)
{
    // Both results are reset first, so each early return leaves an empty name and false.
    name.clear();
    ownMenu = false;
    const CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    const CKrCommandToken* token = context ? context->GetTopToken() : nullptr;
    if (!token || token->GetCommand().isNull())
        return;
    name = QString(token->GetCommand()->globalName());
    ownMenu = (token->GetCommand()->flags() & 0x10000000) != 0;
}

void uiEntitySetLabelPrefix(CKrUIMenuItem* item, const char* prefix)
{
    item->SetName(CKrString(QLatin1String(prefix) + QString(item->GetName())));
}
} // namespace

// Starts from the DXF name of the common class and refines it for viewports, block references,
// dimensions and hatches. The result names the object menu to build; an empty one means there is
// none. The class is a second result and is set before anything can throw, so the caller can still
// use it after catching the OdError.
QString CKrUIImpl::GetContextObjectName(CKrDocument* document, const CKrSelectionSet& selection,
                                        const OdRxClass*& cls)
{
    cls = uiMouseCommonClass(selection);
    if (!cls || selection.GetCount() == 0)
        return QString();
    const int count = selection.GetCount();
    OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    QString name = uiMouseClassDxfName(cls);
    if (!KrIsModelLayoutActive(database.get())) {
        // A selection of viewports, each clipped one with its clip entity.
        int viewports = 0;
        // A clipped viewport and its boundary are two selected objects, so the viewport counts for
        // both. One clipped viewport with its boundary plus one plain viewport gives 2 + 1 = 3,
        // equal to a count of 3. Any further object that is no viewport makes the sums differ.
        for (int i = 0; i < count; ++i) {
            OdDbObjectPtr object = uiEntityOpen(selection.GetAt(i));
            if (const auto* viewport = dynamic_cast<const OdDbViewport*>(object.get()))
                viewports += viewport->isNonRectClipOn() ? 2 : 1;
        }
        if (viewports == count) {
            name = QStringLiteral("VIEWPORT");
            // The class is replaced along with the name, since a viewport and its clip entity may
            // have a broader common class; the caller tests it to decide on marking the viewport's
            // state.
            cls = OdDbViewport::desc();
        }
    }
    OdDbObjectPtr first = uiEntityOpen(selection.GetAt(0));
    if (first.isNull())
        return name;
    if (uiEntityIsKind(cls, OdDbBlockReference::desc())) {
        const auto* reference = dynamic_cast<const OdDbBlockReference*>(first.get());
        // The common class promised a block reference; the caller catches this and goes on without
        // an object menu.
        if (!reference)
            throw OdError(eNotThatKindOfClass);
        OdDbObjectPtr block = uiMouseBlockOf(reference);
        // These two marks win over attributes, dynamic blocks and patterns, because they return
        // before those tests.
        if (uiMouseHasXData(first.get(), "PE_CLOUD"))
            return QStringLiteral("CLOUD");
        if (uiMouseBlockName(block.get()) == QLatin1String("VNOTE") && uiMouseHasXData(first.get(), "FILE_ATTACHMENT"))
            return QStringLiteral("VNOTE");
        // Attributes are asked first, so an external reference that has them is still named
        // ATTBLOCKREF.
        if (!reference->attributeIds().isEmpty())
            name = QStringLiteral("ATTBLOCKREF");
        else if (uiMouseIsXrefBlock(block.get()))
            name = QStringLiteral("XREF");
        if (CKrUtils::IsDynBlockSupportEnabled()) {
            const OdDbObjectId dynamic = CKrUtils::GetDynBlockId(selection.GetAt(0));
            if (!dynamic.isNull()) {
                // Read before the name is overwritten: a dynamic block with attributes becomes
                // ATTDYNBLOCK, or ATTCUSTBLOCK when it is a custom block. Without attributes the
                // earlier name, XREF included, is replaced by DYNBLOCK or CUSTBLOCK.
                const bool attributes = name == QLatin1String("ATTBLOCKREF");
                CKrCustBlockUtils* custom = CKrCustBlockUtils::Get();
                if (custom && custom->IsCustomBlock(dynamic))
                    name = attributes ? QStringLiteral("ATTCUSTBLOCK") : QStringLiteral("CUSTBLOCK");
                else
                    name = attributes ? QStringLiteral("ATTDYNBLOCK") : QStringLiteral("DYNBLOCK");
            }
        }
        CKrAssocPatternUtils* patterns = CKrAssocPatternUtils::Get();
        // Tested last, so a pattern name replaces whatever was chosen above. It applies to a
        // single object and only while the host reports neither a REFEDIT nor a BEDIT name.
        if (patterns && count == 1 && uiMouseHostText(&CKrHostAppServices::getREFEDITNAME).isEmpty() &&
            uiMouseHostText(&CKrHostAppServices::getBEDITNAME).isEmpty()) {
            switch (patterns->GetPatternKind(selection.GetAt(0))) {
            case CKrAssocPatternUtils::kLinearPattern: name = QStringLiteral("LINEARPATTERN"); break;
            case CKrAssocPatternUtils::kCircularPattern: name = QStringLiteral("CIRCULARPATTERN"); break;
            default: break;
            }
        }
        return name;
    }
    if (uiEntityIsKind(cls, OdDbDimension::desc())) {
        CKrConstraintUtils* constraints = GetConstraintUtils();
        if (!constraints)
            return name;
        if (count == 1) {
            bool derived = false;
            if (constraints->IsConstrainedDimension(selection.GetAt(0), &derived))
                return derived ? QStringLiteral("DIMENSIONCONSTRAINEDDERIVED") : QStringLiteral("DIMENSIONCONSTRAINED");
            return name;
        }
        // One object that is not a constrained dimension is enough to fall back to the plain name.
        // Derived constraints are not told apart here, unlike for a single dimension.
        for (int i = 0; i < count; ++i) {
            OdDbObjectPtr object = uiEntityOpen(selection.GetAt(i));
            if (!dynamic_cast<const OdDbDimension*>(object.get()) ||
                !constraints->IsConstrainedDimension(selection.GetAt(i)))
                return name;
        }
        return QStringLiteral("DIMENSIONCONSTRAINEDMULTIPLE");
    }
    if (uiEntityIsKind(cls, OdDbHatch::desc()))
        return QStringLiteral("HATCH");
    return name;
}

// Changes the labels of the menu in place, so it must run on a menu built for this click. Running
// it twice on one menu would put the prefix there twice.
void CKrUIImpl::MarkViewportStateItems(CKrUIMenuItem* menu, const OdRxClass* cls, const OdDbObjectId& id)
{
    if (!menu || !uiEntityIsKind(cls, OdDbViewport::desc()))
        return;
    OdDbObjectPtr object = id.openObject(OdDb::kForRead);
    const auto* viewport = dynamic_cast<const OdDbViewport*>(object.get());
    if (!viewport)
        throw OdError(eNotThatKindOfClass);
    // Indexed by the viewport's shadePlot value, so the order must stay. A viewport that is on,
    // locked and has value 2 marks the ON, LOCK_ON and HIDDEN entries; a value outside 0 to 3
    // marks no shade plot entry.
    static const char* const shadePlots[] = {"ID_-VIEWTILES_SHADEPLOT_AS_P", "ID_-VIEWTILES_SHADEPLOT_WIREFRAME_P",
                                             "ID_-VIEWTILES_SHADEPLOT_HIDDEN_P", "ID_-VIEWTILES_SHADEPLOT_RENDERED_P"};
    QStringList marked;
    marked << (viewport->isOn() ? "ID_-VIEWTILES_ON_P" : "ID_-VIEWTILES_OFF_P")
           << (viewport->isLocked() ? "ID_-VIEWTILES_LOCK_ON_P" : "ID_-VIEWTILES_LOCK_OFF_P");
    if (viewport->shadePlot() >= 0 && viewport->shadePlot() <= 3)
        marked << shadePlots[viewport->shadePlot()];
    // A std::function, because the lambda has to call itself by name to descend into submenus.
    std::function<void(CKrUIMenuItem*)> mark = [&](CKrUIMenuItem* item) {
        CKrUIMenuItemCollection* children = item->GetItems();
        for (unsigned i = 0; children && i < children->GetCount(); ++i) {
            CKrUIMenuItem* child = children->GetAt(i);
            // Entries are recognized by the id of their definition, not by their own UID. One
            // without a definition stays unmarked, but its children are still visited.
            if (CKrUIItemDefinition* definition = child->GetDefinition())
                if (marked.contains(QString(definition->GetId())))
                    uiEntitySetLabelPrefix(child, "!.");
            mark(child);
        }
    };
    mark(menu);
}

// Returns true when the click was used up, by a shown menu or by text sent to the command line,
// and false when nothing was done. Command mode is decided first, then an empty selection, then
// the edit menu for selected objects.
bool CKrUIImpl::CreateEntityContextMenu()
{
    SetPopupMenu(0, nullptr);
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    QWidget* window = frame ? frame->GetWidget() : nullptr;
    if (!window)
        return false;
    CKrDocument* document = uiMouseDocument();
    if (!document)
        return false;
    const int shortcut = uiMouseVariable(&CKrHostAppServices::getSHORTCUTMENU, 0);
    QString command;
    bool commandOwnMenu = false;
    uiEntityRunningCommand(document, command, commandOwnMenu);
    CKrString typed;
    uiMouseTypedText(typed);
    if (uiMouseCommandMode(document)) {
        // Bit 8 wants the menu only when the prompt offers options, and bit 4 wants it regardless.
        // With 8 and no options the click is an Enter; with 8 and options, or with 12, it goes on
        // to the menu below.
        if ((shortcut & 8) && !uiMousePromptHasOptions(document) && !(shortcut & 4)) {
            CKrString dynamic;
            if (uiMouseDynamicText(dynamic))
                uiMouseSend(kRtString, CKrString(QString(dynamic) + QLatin1Char('\n')));
            else
                // Nothing typed: the click is an Enter, given as the empty
                // answer (a literal ";" would be read as the answer itself).
                uiMouseSend(kRtString, CKrString(QString(typed) + QLatin1Char('\n')));
            return true;
        }
        // With neither bit set, only a command whose flags ask for their own menu gets one.
        if (!(shortcut & 8) && !(shortcut & 4) && !commandOwnMenu)
            return false;
        return ShowContextMenu(CreateContextMenu(CKrUIMenuItem::kContextCommand, CKrString(), CKrString(command)),
                               window);
    }
    CKrSelectionSet* selection = document->GetSelectionSet();
    if (!selection || selection->GetCount() == 0) {
        // What was typed into the dynamic-input tooltip goes first.
        CKrString dynamic;
        if (uiMouseDynamicText(dynamic)) {
            uiMouseSend(kRtString, CKrString(QString(dynamic) + QLatin1Char('\n')));
            return true;
        }
        // Waiting text is sent before SHORTCUTMENU is consulted, so the click enters it even when
        // the default menu is switched off.
        if (!typed.isEmpty()) {
            uiMouseSend(kRtString, CKrString(QString(typed) + QLatin1Char('\n')));
            return true;
        }
        // Bit 1 switches the default menu on: a value of 2 stops here, 3 goes on.
        if (shortcut == 0 || !(shortcut & 1))
            return false;
        return ShowContextMenu(CreateContextMenu(CKrUIMenuItem::kContextDefault, CKrString(), CKrString()), window);
    }
    if (!(shortcut & 2))
        return false;
    const OdArray<OdDbObjectId> ids = uiEntitySelectedIds(*selection);
    // When no group or extension has an edit entry, the click ends with false and the object menu
    // is not built either.
    CKrUIMenuItem* edit = CreateContextMenu(CKrUIMenuItem::kContextSelection, CKrString(), CKrString(), ids);
    if (!edit)
        return false;
    const int count = selection->GetCount();

    // The extension-line entry stays for dimensions that have them, and is
    // disabled while the drawing does not split dimensions itself.
    for (unsigned i = 0; i < edit->GetItems()->GetCount(); ++i) {
        CKrUIMenuItem* entry = edit->GetItems()->GetAt(i);
        if (QString(entry->GetUID()).compare(QLatin1String("ID_CtxMnu_UpdateExtLine"), Qt::CaseInsensitive) != 0)
            continue;
        bool dimension = false;
        // One fitting dimension in the selection is enough to keep the entry. Objects that cannot
        // be opened count as not fitting.
        for (int j = 0; j < count && !dimension; ++j)
            dimension = uiEntityHasExtensionLines(uiEntityOpen(selection->GetAt(j)).get());
        if (!dimension) {
            // Taken out of the collection before it is deleted, so that the menu keeps no pointer
            // to a dead item.
            edit->GetItems()->Remove(entry);
            DeleteMenuItem(entry);
            // The next entry has moved into this position and must not be skipped. At index 0 the
            // unsigned value wraps around and the loop's increment brings it back to 0.
            --i;
        } else if (!CKrUtils::IsAutoSplitDimEnabled(document->GetDatabase().get()) &&
                   !QString(entry->GetName()).startsWith(QLatin1Char('~'))) {
            entry->SetEnabled(false);
        }
    }

    const OdRxClass* cls = nullptr;
    QString name;
    try {
        name = GetContextObjectName(document, *selection, cls);
    } catch (const OdError&) {
        // Without a name no object menu is built, and the edit menu is still shown.
        name.clear();
    }
    CKrUIMenuItem* object = name.isEmpty() ? nullptr
                                           : CreateContextMenu(CKrUIMenuItem::kContextObject, CKrString(name),
                                                               CKrString(), ids);
    if (object) {
        CKrUIMenuItem* separator = CreateMenuItem(0, CKrString(), CKrString(), CKrString());
        separator->MakeSeparator();
        edit->GetItems()->Add(separator);
        // The entries change owner as in uiContextAppendEntries: remembered, detached without
        // deletion, then each one added to the edit menu or deleted. The emptied object menu is
        // deleted after the loop.
        std::vector<CKrUIMenuItem*> moved;
        for (unsigned i = 0; i < object->GetItems()->GetCount(); ++i)
            moved.push_back(object->GetItems()->GetAt(i));
        object->GetItems()->Clear(false);
        for (CKrUIMenuItem* entry : moved) {
            const QString uid = QString(entry->GetUID()).toUpper();
            bool keep = true;
            if (uid.contains(QLatin1String("CTXMN_ANNOTATIONSCALING"))) {
                // The scaling submenu is offered for a single object. If that object is not
                // annotative the whole entry is disabled; if GetScales returns one scale and the
                // submenu has exactly four entries, just its second one, index 1, is.
                keep = count == 1;
                if (keep) {
                    OdDbObjectPtr only = uiEntityOpen(selection->GetAt(0));
                    if (!CKrObjectAnnotationContext::IsAnnotative(only.get())) {
                        entry->SetEnabled(false);
                    } else if (CKrObjectAnnotationContext::GetScales(only.get(), 2).length() == 1 &&
                               entry->GetItems()->GetCount() == 4) {
                        entry->GetItems()->GetAt(1)->SetEnabled(false);
                    }
                }
            } else if (uid == QLatin1String("ID_CTXMN_ADDLEADER") || uid == QLatin1String("ID_CTXMN_REMOVELEADER")) {
                keep = count <= 1;
            }
            // After Clear(false) no collection holds the entry, so one that is not added to the
            // edit menu would leak unless deleted here.
            if (keep)
                edit->GetItems()->Add(entry);
            else
                DeleteMenuItem(entry);
        }
        DeleteMenuItem(object);
    }
    // Runs after the merge, so that entries which came from the object menu are marked too. The
    // selection may begin with a clip entity, so the first real viewport is looked for, and its
    // state stands for the whole selection.
    if (uiEntityIsKind(cls, OdDbViewport::desc())) {
        for (int i = 0; i < count; ++i) {
            OdDbObjectPtr candidate = uiEntityOpen(selection->GetAt(i));
            if (candidate.get() && candidate->isKindOf(OdDbViewport::desc())) {
                MarkViewportStateItems(edit, cls, selection->GetAt(i));
                break;
            }
        }
    }
    // Hands the edit menu over; its item now lives as long as the shown menu.
    return ShowContextMenu(edit, window);
}
