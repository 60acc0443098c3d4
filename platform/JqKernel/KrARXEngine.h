#pragma once
#include <QString>
// The kernel's add-in engine, when a module provides one: it runs the
// commands of compiled add-ins.
class CKrARXEngine
{
public:
    virtual ~CKrARXEngine() = default;
    // Whether an add-in's code runs at the moment.
    virtual bool IsActive() const = 0;
    // May rewrite a command's global name as its add-in shows it (asked
    // only while IsActive answers true).
    virtual void TranslateCommandName(QString& /*name*/) const {}
};

// The registered engine (not owned), or null while no module provides one.
CKrARXEngine* GetKrARXEngine();
void SetKrARXEngine(CKrARXEngine* engine);
