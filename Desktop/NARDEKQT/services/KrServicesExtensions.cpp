#include "KrServicesExtensions.h"

KR_RX_DEFINE_MEMBERS(CKrLayoutPaper, OdDbLayoutPaperPE, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CKrAbstractViewPE, OdAbstractViewPE, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CKrAbstractViewportPE, OdDbAbstractViewportData, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CKrAbstractViewportTableRecordPE, OdDbAbstractViewportData, OdString("KRARX"))
KR_RX_DEFINE_MEMBERS(CKrAbstractViewTableRecordPE, OdDbAbstractViewportData, OdString("KRARX"))
