#pragma once
// What the UI manager's mouse handling shares: the active document, its
// command state and selection, the typed text, and how answers are sent.
#include "KrUIImpl.h"
#include "KrCommandLine.h"
#include "KrCommandToken.h"
#include "KrCommandWindow.h"
#include "KrDocumentManager.h"
#include "KrActiveDocument.h"
#include "KrDynamicInputTracker.h"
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


inline CKrDocument* uiMouseDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

inline int uiMouseVariable(OdInt16 (CKrHostAppServices::*getter)() const, int fallback)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host ? (host->*getter)() : fallback;
}

// A command runs in the document, or LISP is on its command stack.
inline bool uiMouseCommandMode(CKrDocument* document)
{
    const CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    return document && (document->IsCommandActive() || (context && (!context->IsEmpty() || context->IsLISPActive())));
}

inline int uiMouseSelectionCount(CKrDocument* document)
{
    CKrSelectionSet* set = document ? document->GetSelectionSet() : nullptr;
    return set ? set->GetCount() : 0;
}

// The text typed on the command line; null without a command window.
inline bool uiMouseTypedText(CKrString& text)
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

// The text typed into the active document's dynamic-input tooltip, made
// current first; false while dynamic input is off or nothing was typed.
inline bool uiMouseDynamicText(CKrString& text)
{
    if (KrReadVariableNumber("DYNMODE") <= 0)
        return false;
    CKrDynamicInputTracker* tracker = CKrDynamicInputTracker::GetTracker(ACTIVE_DOCUMENT());
    if (!tracker || !tracker->HasText())
        return false;
    tracker->refereshInput();
    text = tracker->GetText();
    return true;
}

// Sends (type, text) and the end marker to the active document.
inline void uiMouseSend(int type, const CKrString& text)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    OdResBufPtr head = OdResBuf::newRb(type, OdString(QString(text)));
    head->setNext(OdResBuf::newRb(kRtNone));
    CKrExpressionParserData data;
    services->SendCommandArgs(&data, head);
}

inline void uiMousePost(const OdResBufPtr& head)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrExpressionParserData data;
    services->PostCommand(&data, head);
}

inline void uiMouseRun(CKrUIItemDefinition* definition)
{
    if (!definition)
        return;
    if (CKrUIContext* context = definition->GetContext())
        context->Execute(definition);
}

// Whether the prompt waiting offers options ("[A/B]").
inline bool uiMousePromptHasOptions(CKrDocument* document)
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
inline QString uiMouseClassDxfName(const OdRxClass* cls)
{
    if (!cls)
        return QString();
    if (cls->constructor()) {
        OdRxObjectPtr made = cls->create();
        if (const OdDbObject* object = dynamic_cast<const OdDbObject*>(made.get()))
            return QString(object->dxfName());
    }
    QString name = QString(cls->name());
    // The classes whose DXF name is not their own name.
    static const char* const renamed[][2] = {
        {"OdDbBlockReference", "INSERT"},   {"OdDbAttribute", "ATTRIB"},     {"OdDbAttributeDefinition", "ATTDEF"},
        {"OdDbPolyline", "LWPOLYLINE"},     {"OdDb2dPolyline", "POLYLINE"},  {"OdDb3dPolyline", "POLYLINE"},
        {"OdDbFace", "3DFACE"},             {"OdDb3dSolid", "3DSOLID"},      {"OdDbMLeader", "MULTILEADER"},
        {"OdDbRasterImage", "IMAGE"},       {"OdDbFcf", "TOLERANCE"},        {"OdDbMline", "MLINE"},
        // The kinds of one kit class answer that class's DXF name.
        {"OdDbMInsertBlock", "INSERT"},     {"OdDbPolyFaceMesh", "POLYLINE"}, {"OdDbPolygonMesh", "POLYLINE"},
    };
    if (const OdRxClass* parent = cls->myParent())
        for (const char* kindOf : {"OdDbDimension", "OdDbVertex"})
            if (QString(parent->name()) == QLatin1String(kindOf))
                name = QString(parent->name());
    for (const auto& pair : renamed)
        if (name == QLatin1String(pair[0]))
            return QLatin1String(pair[1]);
    if (name.startsWith(QLatin1String("OdDb")))
        name.remove(0, 4);
    return name.toUpper();
}
// The most derived class that every selected object is of; null when an
// object does not open.
inline const OdRxClass* uiMouseCommonClass(const CKrSelectionSet& selection)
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

// The block record a reference shows and its begin entity; null when it
// has none.
inline OdDbObjectPtr uiMouseBlockOf(const OdDbBlockReference* reference)
{
    try {
        return reference->blockTableRecord().openObject(OdDb::kForRead);
    } catch (...) {
        return OdDbObjectPtr();
    }
}

// Whether the block is an external reference (flag 4 of the record or of
// its begin entity).
inline bool uiMouseIsXrefBlock(const OdDbObject* block)
{
    const auto* record = dynamic_cast<const OdDbBlockTableRecord*>(block);
    if (!record)
        return false;
    if (record->flags() & 4)
        return true;
    try {
        OdDbObjectPtr begin = record->blockBeginId().openObject(OdDb::kForRead);
        const auto* head = dynamic_cast<const OdDbBlockBegin*>(begin.get());
        return head && (head->blockFlags() & 4);
    } catch (...) {
        return false;
    }
}

// The block's name; empty for no block.
inline QString uiMouseBlockName(const OdDbObject* block)
{
    const auto* record = dynamic_cast<const OdDbBlockTableRecord*>(block);
    return record ? QString(record->getName()) : QString();
}

inline bool uiMouseHasXData(const OdDbObject* object, const char* application)
{
    return object && !object->xData(OdString(application)).isNull();
}

inline QString uiMouseHostText(OdString (CKrHostAppServices::*getter)() const)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host ? QString((host->*getter)()) : QString();
}
