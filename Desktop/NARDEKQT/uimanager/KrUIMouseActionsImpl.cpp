// What the UI manager does for the mouse in a drawing view: the buttons of
// the customization groups, the right click that acts as Enter, and the
// double-click actions chosen by the kind of the selected object.
#include "KrUIImpl.h"
#include "KrCommandLine.h"
#include "KrCommandToken.h"
#include "KrCommandWindow.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrMainFrame.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUserIO.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbObject.h"
#include "OdResBuf.h"
#include <QRegularExpression>
#include <memory>

namespace {
CKrDocument* uiMouseDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

int uiMouseVariable(OdInt16 (CKrHostAppServices::*getter)() const, int fallback)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host ? (host->*getter)() : fallback;
}

// A command runs in the document, or LISP is on its command stack.
bool uiMouseCommandMode(CKrDocument* document)
{
    const CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    return document && (document->IsCommandActive() || (context && (!context->IsEmpty() || context->IsLISPActive())));
}

int uiMouseSelectionCount(CKrDocument* document)
{
    CKrSelectionSet* set = document ? document->GetSelectionSet() : nullptr;
    return set ? set->GetCount() : 0;
}

// The text typed on the command line; null without a command window.
bool uiMouseTypedText(CKrString& text)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    CKrCommandWindow* window = frame ? frame->GetCommandWindow() : nullptr;
    CKrCommandLine* line = window ? window->GetCommandLine() : nullptr;
    if (!line)
        return false;
    text = line->GetInputText();
    return true;
}

// Sends (type, text) and the end marker to the active document.
void uiMouseSend(int type, const CKrString& text)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    OdResBufPtr head = OdResBuf::newRb(type, OdString(QString(text)));
    head->setNext(OdResBuf::newRb(kRtNone));
    CKrExpressionParserData data;
    services->SendCommandArgs(&data, head);
}

void uiMousePost(const OdResBufPtr& head)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrExpressionParserData data;
    services->PostCommand(&data, head);
}

void uiMouseRun(CKrUIItemDefinition* definition)
{
    if (!definition)
        return;
    if (CKrUIContext* context = definition->GetContext())
        context->Execute(definition);
}

// Whether the prompt waiting offers options ("[A/B]").
bool uiMousePromptHasOptions(CKrDocument* document)
{
    CKrUserIO* io = document ? document->GetUserIO() : nullptr;
    if (!io)
        return false;
    static const QRegularExpression options(QStringLiteral("\\[[^\\]]+\\]"));
    return options.match(io->GetPromptText()).hasMatch();
}

// The DXF name of objects of the class: the name an object of it reports;
// for a class the kit makes no objects of (a base class), its name without
// the kit's prefix, upper-cased ("OdDbText" TEXT, "OdDbCurve" CURVE).
QString uiMouseClassDxfName(const OdRxClass* cls)
{
    if (!cls)
        return QString();
    if (cls->constructor()) {
        OdRxObjectPtr made = cls->create();
        if (const OdDbObject* object = dynamic_cast<const OdDbObject*>(made.get()))
            return QString(object->dxfName());
    }
    QString name = QString(cls->name());
    if (name.startsWith(QLatin1String("OdDb")))
        name.remove(0, 4);
    return name.toUpper();
}
// The most derived class that every selected object is of; null when an
// object does not open.
const OdRxClass* uiMouseCommonClass(const CKrSelectionSet& selection)
{
    const OdRxClass* common = nullptr;
    for (int i = 0; i < selection.GetCount(); ++i) {
        OdDbObjectPtr object;
        try {
            object = selection.GetAt(i).openObject(OdDb::kForRead);
        } catch (...) {
        }
        if (object.isNull())
            return nullptr;
        const OdRxClass* cls = object->isA();
        if (!common)
            common = cls;
        while (common && !cls->isDerivedFrom(common))
            common = common->myParent();
    }
    return common;
}
} // namespace

void CKrUIImpl::DoMouseButton(int button, int modifiers)
{
    if (modifiers == 0) {
        const int shortcut = uiMouseVariable(&CKrHostAppServices::getSHORTCUTMENU, 0);
        CKrDocument* document = uiMouseDocument();
        bool enter;
        if (uiMouseCommandMode(document))
            enter = !(shortcut & 4) && !(shortcut & 8);
        else if (uiMouseSelectionCount(document) > 0)
            enter = !(shortcut & 2);
        else
            enter = !(shortcut & 1);
        CKrString typed;
        // TODO(input): with DYNMODE above 0 the dynamic-input tracker's text
        // goes first, once the tracker exists.
        if (enter && uiMouseTypedText(typed)) {
            uiMouseSend(1000, CKrString(QString(typed) + QLatin1Char(' ')));
            return;
        }
    }
    if (modifiers < 0 || modifiers > 3)
        return;
    const auto set = CKrUIGroup::ButtonSet(CKrUIGroup::kButtonsMouse + modifiers);
    CKrUIButton* found = nullptr;
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(GetGroups(false));
    for (; !found && !it->IsDone(); it->Next())
        if (CKrUIButtonsCollection* buttons = it->Current()->GetButtons(set))
            found = buttons->FindByButtonNumber(button);
    if (!found || !found->GetDefinition())
        return;
    uiMouseRun(found->GetDefinition());
}

void CKrUIImpl::RunMiddleButtonDoubleClick()
{
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(GetGroups(false));
    for (; !it->IsDone(); it->Next())
        if (CKrUIItemDefinition* definition = it->Current()->GetMiddleButtonDoubleClickAction()) {
            uiMouseRun(definition);
            return;
        }
}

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
    CKrString typed;
    uiMouseTypedText(typed);
    if (uiMouseCommandMode(document)) {
        if ((shortcut & 8) && !uiMousePromptHasOptions(document) && !(shortcut & 4)) {
            uiMouseSend(kRtString, typed.isEmpty() ? CKrString(QStringLiteral(";"))
                                                   : CKrString(QString(typed) + QLatin1Char('\n')));
            return true;
        }
        // TODO(uimanager): a command whose flags carry bit 0x10000000 gets its
        // menu with both bits clear, and the running command's name chooses
        // its extension.
        if (!(shortcut & 8) && !(shortcut & 4))
            return false;
        return ShowContextMenu(CreateContextMenu(CKrUIMenuItem::kContextCommand, CKrString(), CKrString()), window);
    }
    CKrSelectionSet* selection = document->GetSelectionSet();
    if (!selection || selection->GetCount() == 0) {
        // TODO(input): with DYNMODE above 0 the dynamic-input tracker's text
        // is sent first, once the tracker exists.
        if (!typed.isEmpty()) {
            uiMouseSend(kRtString, CKrString(QString(typed) + QLatin1Char('\n')));
            return true;
        }
        if (shortcut == 0 || !(shortcut & 1))
            return false;
        return ShowContextMenu(CreateContextMenu(CKrUIMenuItem::kContextDefault, CKrString(), CKrString()), window);
    }
    if (!(shortcut & 2))
        return false;
    CKrUIMenuItem* edit = CreateContextMenu(CKrUIMenuItem::kContextSelection, CKrString(), CKrString());
    if (!edit)
        return false;
    // The object menu of the selection's common class joins after a
    // separator.
    // TODO(uimanager): the object names of blocks with attributes, external
    // references, clouds, dynamic blocks, viewports, constrained dimensions
    // and the annotation-scaling and leader entries' rules.
    const QString name = uiMouseClassDxfName(uiMouseCommonClass(*selection));
    if (CKrUIMenuItem* object = name.isEmpty() ? nullptr
                                               : CreateContextMenu(CKrUIMenuItem::kContextObject, CKrString(name), CKrString())) {
        CKrUIMenuItem* separator = CreateMenuItem(0, CKrString(), CKrString(), CKrString());
        separator->MakeSeparator();
        edit->GetItems()->Add(separator);
        std::vector<CKrUIMenuItem*> moved;
        for (unsigned i = 0; i < object->GetItems()->GetCount(); ++i)
            moved.push_back(object->GetItems()->GetAt(i));
        object->GetItems()->Clear(false);
        for (CKrUIMenuItem* entry : moved)
            edit->GetItems()->Add(entry);
        DeleteMenuItem(object);
    }
    return ShowContextMenu(edit, window);
}

bool CKrUIImpl::RunDoubleClickAction(const QPoint& /*cursor*/, bool ctrl)
{
    if (uiMouseVariable(&CKrHostAppServices::getDBLCLKEDIT, 1) == 0)
        return false;
    CKrDocument* document = uiMouseDocument();
    if (!document || uiMouseCommandMode(document) || uiMouseSelectionCount(document) != 1)
        return false;
    // Read only: the action that runs opens the object for its edit; an
    // object of a locked layer or of a read-only drawing still gets it.
    OdDbObjectPtr object;
    try {
        object = document->GetSelectionSet()->GetAt(0).openObject(OdDb::kForRead);
    } catch (...) {
        return false;
    }
    if (object.isNull())
        return false;
    // TODO(uimanager): the kernel's double-click edit extension of the
    // object's class, title-block frames, notes with attachments,
    // associative patterns, constraint dimensions and multileader contents
    // come with those services.
    const OdRxClass* cls = object->isA();
    const auto action = [](CKrUIGroup* group, const QString& name) -> CKrUIDoubleClickAction* {
        CKrUIDoubleClickActionsCollection* actions = group->GetDoubleClickActions();
        return actions && !name.isEmpty() ? actions->FindByClass(CKrString(name)) : nullptr;
    };
    const QString ownName = QString(object->dxfName());
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(GetGroups(false));
    for (; !it->IsDone(); it->Next()) {
        CKrUIGroup* group = it->Current();
        CKrUIDoubleClickAction* chosen = nullptr;
        if (const OdDbBlockReference* reference = dynamic_cast<const OdDbBlockReference*>(object.get())) {
            if (!reference->attributeIds().isEmpty()) {
                if (ctrl) {
                    OdResBufPtr head = OdResBuf::newRb(kRtString, OdString("_EDITIPBLOCKATTRIBUTE"));
                    head->setNext(OdResBuf::newRb(kRtNone));
                    uiMousePost(head);
                    return true;
                }
                chosen = action(group, QStringLiteral("ATTBLOCKREF"));
            }
            if (!chosen) {
                // An external reference's block begins with flag 4.
                OdDbObjectPtr block = reference->blockTableRecord().openObject(OdDb::kForRead);
                const OdDbBlockTableRecord* record = dynamic_cast<const OdDbBlockTableRecord*>(block.get());
                OdDbObjectPtr begin = record ? record->blockBeginId().openObject(OdDb::kForRead) : OdDbObjectPtr();
                const OdDbBlockBegin* head = dynamic_cast<const OdDbBlockBegin*>(begin.get());
                if (head && (head->blockFlags() & 4))
                    chosen = action(group, QStringLiteral("XREF"));
            }
            if (!chosen && !object->xData(OdString("PE_CLOUD")).isNull()) {
                if (CKrUIDoubleClickAction* cloud = action(group, QStringLiteral("CLOUD"))) {
                    uiMouseRun(cloud->GetDefinition());
                    return true;
                }
            }
        } else if (dynamic_cast<const OdDbHatch*>(object.get())) {
            chosen = action(group, QStringLiteral("HATCH"));
        }
        if (!chosen)
            chosen = action(group, ownName);
        if (!chosen)
            continue;
        uiMouseRun(chosen->GetDefinition());
        return true;
    }
    // After all groups: the class's own name, then its parents' names.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> again(GetGroups(false));
    for (; !again->IsDone(); again->Next())
        for (const OdRxClass* walk = cls; walk; walk = walk->myParent()) {
            const QString name = walk == cls ? ownName : uiMouseClassDxfName(walk);
            if (CKrUIDoubleClickAction* found = action(again->Current(), name)) {
                uiMouseRun(found->GetDefinition());
                return true;
            }
        }
    return false;
}
