#pragma once
// The context of an application error (eTxError): the application whose
// objects a drawing holds, by name, and the kind of attention they need.
// The kit raises the error with this context when it meets such objects;
// the host decides what to tell the user.
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include "OdaCommon.h"

class OdTxApplicationErrorContext : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdTxApplicationErrorContext)

    // The kinds of attention.
    enum Kind : OdInt32
    {
        // Objects of an earlier version: saving upgrades them.
        kEarlierVersion = 1,
        // The application that defines the objects is missing.
        kApplicationMissing = 2,
    };

    static OdSmartPtr<OdTxApplicationErrorContext> createObject(OdInt32 kind, const OdString& applicationName);
    OdInt32 applicationKind() const { return m_kind; }
    const OdString& applicationName() const { return m_name; }

private:
    OdInt32 m_kind = 0;
    OdString m_name;
};

using OdTxApplicationErrorContextPtr = OdSmartPtr<OdTxApplicationErrorContext>;

// An eTxError about the objects of that application.
OdError odrxTxApplicationError(OdInt32 kind, const OdString& applicationName);
