/*
 * Sets up run-time class data for the layout-paper and view extension classes, and takes view
 * extensions off the kit's classes again, one registration per class.
 */
#include "KrServicesExtensions.h"
#include "OdDbEntities.h"
#include "OdaKit.h"

KR_RX_DEFINE_MEMBERS(CKrLayoutPaper, OdDbLayoutPaperPE, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CKrAbstractViewPE, OdAbstractViewPE, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CKrAbstractViewportPE, OdDbAbstractViewportData, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CKrAbstractViewportTableRecordPE, OdDbAbstractViewportData, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CKrAbstractViewTableRecordPE, OdDbAbstractViewportData, OdString("KRARX"))

void KrRemoveViewExtensions()
{
    OdRxClass* const viewport = odDbRegisteredDwgClass(OdDwgType::kViewport);
    OdRxClass* const viewportRecord = odDbRegisteredDwgClass(OdDwgType::kViewportTableRecord);
    OdRxClass* const viewRecord = odDbRegisteredDwgClass(OdDwgType::kViewTableRecord);
    for (OdRxClass* cls : {OdGsView::desc(), viewport, viewportRecord, viewRecord})
        odrxDelX(cls, OdAbstractViewPE::desc());
    // The graphics view class is not in this list, so it loses only its abstract-view extension;
    // the three database classes lose their viewport data as well.
    for (OdRxClass* cls : {viewport, viewportRecord, viewRecord})
        odrxDelX(cls, OdDbAbstractViewportData::desc());
}
