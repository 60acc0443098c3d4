/*
 * Builds eTxError errors that carry a context object with the application's name and kind, next to
 * the kit's usual description of that result code.
 */
#include "OdTxErrorContext.h"

ODKIT_DEFINE_MEMBERS(OdTxApplicationErrorContext, OdRxObject, nullptr)

OdSmartPtr<OdTxApplicationErrorContext> OdTxApplicationErrorContext::createObject(OdInt32 kind,
                                                                                  const OdString& applicationName)
{
    OdSmartPtr<OdTxApplicationErrorContext> context = OdRxObjectImpl<OdTxApplicationErrorContext>::createObject();
    // The kind is stored as given, with no check against Kind.
    context->m_kind = kind;
    context->m_name = applicationName;
    return context;
}

OdError odrxTxApplicationError(OdInt32 kind, const OdString& applicationName)
{
    const OdTxApplicationErrorContextPtr context = OdTxApplicationErrorContext::createObject(kind, applicationName);
    return OdError(eTxError, odrxResultDescription(eTxError), context.get());
}
