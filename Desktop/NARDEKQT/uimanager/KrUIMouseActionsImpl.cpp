// What the UI manager does for the mouse in a drawing view: the buttons of
// the customization groups, the right click that acts as Enter, and the
// double-click actions chosen by the kind of the selected object.
#include "KrUIMouseSupport.h"
#include "KrActiveDocument.h"
#include "KrAssocPatternUtils.h"
#include "KrConstraints.h"
#include "KrDoubleClickEdit.h"
#include "KrResources.h"
#include "KrUtils.h"
#include "OdDbMLeader.h"
#include "OdDbTable.h"
#include "OdGeTol.h"
#include "OdGsView.h"
#include "OdRxProtocolExtension.h"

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
        // What was typed into the dynamic-input tooltip goes first.
        if (enter && uiMouseDynamicText(typed)) {
            uiMouseSend(kRtString, CKrString(QString(typed) + QLatin1Char('\n')));
            return;
        }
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

namespace {
CKrUIDoubleClickAction* uiDoubleClickFind(CKrUIGroup* group, const QString& name)
{
    CKrUIDoubleClickActionsCollection* actions = group->GetDoubleClickActions();
    return actions && !name.isEmpty() ? actions->FindByClass(CKrString(name)) : nullptr;
}

// The drawing point under the screen point in the document's active view;
// the origin without a view.
OdGePoint3d uiDoubleClickPoint(CKrDocument* document, const QPoint& cursor)
{
    OdGsView* view = document->GetActiveView();
    QWidget* widget = document->FindViewWidget();
    if (!view)
        return OdGePoint3d();
    const QPoint local = widget ? widget->mapFromGlobal(cursor) : cursor;
    return view->deviceToWorld(OdGePoint2d(local.x(), local.y()));
}

// The sixth result buffer (the application name being the first) of the
// object's extended data of the application is the text.
bool uiDoubleClickXDataText(const OdDbObject* object, const char* application, int position, const char* text)
{
    OdResBufPtr item = object->xData(OdString(application));
    for (int i = 1; i < position && !item.isNull(); ++i)
        item = item->next();
    return !item.isNull() && item->restype() == 1000 && item->getString() == OdString(text);
}

bool uiDoubleClickMechanical()
{
    CKrResources* resources = GetKrResources();
    return resources && resources->featureMechanical();
}

// The hatch is left to the ribbon's contextual hatch tab unless the
// action "HATCH" edits it: the tab refuses hatches that are not
// associative with their boundaries.
bool uiDoubleClickHatchNeedsAction(const OdDbHatch* hatch)
{
    return !hatch->associative();
}
} // namespace

namespace {
// Whether the point, projected onto the multileader's plane along the view
// direction, lies in the box of its content (widened by the point
// tolerance).
bool uiDoubleClickInContent(const OdDbMLeader* leader, CKrDocument* document, const OdGePoint3d& point)
{
    OdGeExtents3d box;
    if (leader->contentType() == OdDbMLeader::kNoneContent || leader->getContentGeomExtents(box) != eOk)
        return false;
    const OdGsView* view = document->GetActiveView();
    const OdGeVector3d direction = view ? view->viewDirection() : leader->plane().normal();
    OdGePoint3d projected;
    if (!leader->plane().intersectWith(point, direction, projected))
        projected = leader->plane().closestPointTo(point);
    const double tol = OdGeContext::gTol.equalPoint();
    const OdGePoint3d& low = box.minPoint();
    const OdGePoint3d& high = box.maxPoint();
    return projected.x >= low.x - tol && projected.x <= high.x + tol && projected.y >= low.y - tol &&
           projected.y <= high.y + tol && projected.z >= low.z - tol && projected.z <= high.z + tol;
}
} // namespace

bool CKrUIImpl::RunDoubleClickAction(const QPoint& cursor, bool ctrl)
{
    if (uiMouseVariable(&CKrHostAppServices::getDBLCLKEDIT, 1) == 0)
        return false;
    CKrDocument* document = uiMouseDocument();
    if (!document || uiMouseCommandMode(document) || uiMouseSelectionCount(document) != 1)
        return false;
    const CKrSelectionSet& selection = *document->GetSelectionSet();
    const OdDbObjectId id = selection.GetAt(0);
    const OdGePoint3d point = uiDoubleClickPoint(document, cursor);
    // Read only: the action that runs opens the object for its edit; an
    // object of a locked layer or of a read-only drawing still gets it.
    OdDbObjectPtr object;
    try {
        object = id.openObject(OdDb::kForRead);
    } catch (...) {
        return false;
    }
    if (object.isNull())
        return false;
    // The class's own double-click edit, when a module attached one.
    OdRxObjectPtr extension = odrxGetX(object->isA(), CKrDoubleClickEdit::desc());
    if (auto* edit = dynamic_cast<CKrDoubleClickEdit*>(extension.get())) {
        edit->startEdit(dynamic_cast<OdDbEntity*>(object.get()), point);
        edit->finishEdit();
        return true;
    }
    const OdRxClass* cls = uiMouseCommonClass(selection);
    if (!cls)
        cls = object->isA();
    const QString ownName = cls == object->isA() ? QString(object->dxfName()) : uiMouseClassDxfName(cls);
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(GetGroups(false));
    for (; !it->IsDone(); it->Next()) {
        CKrUIGroup* group = it->Current();
        CKrUIDoubleClickAction* chosen = nullptr;
        bool ruled = false; // a note or title block gave the group's action
        if (cls->isDerivedFrom(OdDbBlockReference::desc())) {
            const auto* reference = dynamic_cast<const OdDbBlockReference*>(object.get());
            if (!reference)
                return false;
            OdDbObjectPtr block = uiMouseBlockOf(reference);
            if (uiMouseBlockName(block.get()) == QLatin1String("VNOTE") &&
                uiMouseHasXData(object.get(), "FILE_ATTACHMENT")) {
                chosen = uiDoubleClickFind(group, QStringLiteral("VNOTE"));
                ruled = chosen != nullptr;
            }
            if (!ruled && uiDoubleClickMechanical() && uiMouseHasXData(object.get(), "TB_S_MPD")) {
                chosen = uiDoubleClickFind(group, QStringLiteral("TB_ENTITY"));
                if (uiDoubleClickXDataText(object.get(), "TB_S_MPD", 6, "TB_EDITFRAME"))
                    chosen = uiDoubleClickFind(group, QStringLiteral("TB_EDITFRAME"));
                if (!chosen)
                    continue; // this group yields nothing
                ruled = true;
            }
            if (!ruled) {
                if (dynamic_cast<const OdDbTable*>(object.get()))
                    return true;
                if (!reference->attributeIds().isEmpty()) {
                    if (ctrl) {
                        OdResBufPtr head = OdResBuf::newRb(kRtString, OdString("_EDITIPBLOCKATTRIBUTE"));
                        head->setNext(OdResBuf::newRb(kRtNone));
                        uiMousePost(head);
                        return true;
                    }
                    chosen = uiDoubleClickFind(group, QStringLiteral("ATTBLOCKREF"));
                }
                if (!chosen && uiMouseIsXrefBlock(block.get()))
                    chosen = uiDoubleClickFind(group, QStringLiteral("XREF"));
                if (!chosen && uiMouseHasXData(object.get(), "PE_CLOUD")) {
                    if (CKrUIDoubleClickAction* cloud = uiDoubleClickFind(group, QStringLiteral("CLOUD"))) {
                        uiMouseRun(cloud->GetDefinition());
                        return true;
                    }
                }
            }
            // A pattern's edit replaces what was found (also by none).
            CKrAssocPatternUtils* patterns = CKrAssocPatternUtils::Get();
            if (patterns && patterns->IsPattern(id))
                chosen = uiDoubleClickFind(group, QStringLiteral("EDITPATTERN_UI"));
            if (!chosen) {
                CKrUIDoubleClickAction* own = uiDoubleClickFind(group, ownName);
                CKrUIItemDefinition* definition = own ? own->GetDefinition() : nullptr;
                const QString macro = definition ? QString(definition->GetCommand()) : QString();
                if (macro.compare(QLatin1String("^C^C_EDITCOMPONENT"), Qt::CaseInsensitive) == 0) {
                    document->GetSelectionSet()->Clear();
                    OdResBufPtr head = OdResBuf::newRb(1000, OdString(macro));
                    OdResBufPtr at = OdResBuf::newRb(5009, point);
                    head->setNext(at);
                    at->setNext(OdResBuf::newRb(kRtNone));
                    uiMousePost(head);
                    return true;
                }
            }
        } else if (cls->isDerivedFrom(OdDbDimension::desc())) {
            CKrConstraintUtils* constraints = GetConstraintUtils();
            if (constraints && constraints->IsConstrainedDimension(id))
                chosen = uiDoubleClickFind(group, QStringLiteral("DIMENSIONCONSTRAINED"));
        } else if (cls->isDerivedFrom(OdDbHatch::desc())) {
            const auto* hatch = dynamic_cast<const OdDbHatch*>(object.get());
            const bool needsAction =
                hatch && (uiDoubleClickHatchNeedsAction(hatch) || (uiDoubleClickMechanical() && !hatch->associative()));
            // With the ribbon's own contextual tabs on and the ribbon shown,
            // a hatch the hatch tab takes is left to it.
            if (hatch && !needsAction && CKrUtils::IsEnabledDebugMode2_Contextual_Tabs() &&
                KrReadVariableNumber("RIBBONSTATE") == 1)
                return true;
            if (needsAction)
                chosen = uiDoubleClickFind(group, QStringLiteral("HATCH"));
        } else if (cls->isDerivedFrom(OdDbMLeader::desc())) {
            const auto* leader = dynamic_cast<const OdDbMLeader*>(object.get());
            if (leader && uiDoubleClickInContent(leader, document, point))
                chosen = uiDoubleClickFind(group, QStringLiteral("MULTIEADERCONTENTEDIT"));
        }
        if (!chosen)
            chosen = uiDoubleClickFind(group, ownName);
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
            if (CKrUIDoubleClickAction* found = uiDoubleClickFind(again->Current(), name)) {
                uiMouseRun(found->GetDefinition());
                return true;
            }
        }
    return false;
}
