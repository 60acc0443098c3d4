#pragma once
// The host application services: the host variables kept by name, each
// with its default and its check.
#include "KrHostAppServices.h"
#include <QMap>
#include <functional>

class CKrHostAppServicesImpl : public CKrHostAppServices
{
public:
    CKrHostAppServicesImpl();

    bool HasVariable(const OdString& name) const override;
    OdResBufPtr GetVariable(const OdString& name) const override;
    void SetVariable(const OdString& name, const OdResBufPtr& value) override;
    QStringList VariableNames() const override;
    int VariableKind(const char* name) const override;

    OdString product() override;
    OdInt16 getMtMode() const override;

    using Check = std::function<bool(const OdResBuf& value)>;

protected:
    // Adds a variable with its default; check (optional) accepts a value.
    void Define(const char* name, const OdResBufPtr& defaultValue, Check check = Check());

private:
    struct Variable
    {
        OdResBufPtr value;
        Check check;
    };
    QMap<QString, Variable> m_variables;
};
