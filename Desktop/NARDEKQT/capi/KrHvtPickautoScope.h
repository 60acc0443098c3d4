#pragma once
// PICKAUTO set for one selection or pick of the C interface and put back on
// every way out, quietly: a client's pick leaves no change events and no
// undo record in the drawing.
#include "KrHostAppServices.h"
#include "KrResBufVariant.h"
#include "KrServices.h"
#include "KrSystemServices.h"

class CKrHvtPickautoScope
{
public:
    explicit CKrHvtPickautoScope(OdInt32 value, bool active = true)
    {
        CKrSystemServices* services = active ? GetKrSystemServices() : nullptr;
        m_host = services ? services->GetHostAppServices() : nullptr;
        if (m_host) {
            m_saved = m_host->getPICKAUTO();
            Store(value);
        }
    }
    ~CKrHvtPickautoScope()
    {
        if (m_host)
            Store(m_saved);
    }
    CKrHvtPickautoScope(const CKrHvtPickautoScope&) = delete;
    CKrHvtPickautoScope& operator=(const CKrHvtPickautoScope&) = delete;

private:
    void Store(OdInt32 value)
    {
        m_host->SetVariableQuietly(OdString("PICKAUTO"), CKrResBufVariant(value).GetResBuf());
    }
    CKrHostAppServices* m_host = nullptr;
    OdInt32 m_saved = 0;
};
