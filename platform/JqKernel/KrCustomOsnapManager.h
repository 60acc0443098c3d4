#pragma once
// The kernel's custom object snaps: modes that modules register by name
// beside the built-in ones of OSMODE. Each is on or off; the running snaps
// use the active ones.
#include "KrString.h"
#include <QStringList>
#include <memory>

class CKrCustomOsnapManager
{
public:
    CKrCustomOsnapManager();
    ~CKrCustomOsnapManager();
    // Adds a mode (inactive); false for an empty name or one taken already.
    bool addCustomOsnapMode(const CKrString& name);
    bool removeCustomOsnapMode(const CKrString& name);
    // The names in the order they were added.
    QStringList getAllModes() const;
    // Whether a mode of that name exists (exact name).
    bool getCustomOsnapMode(const CKrString& name) const;
    bool isActive(const CKrString& name) const;
    // False for an unknown mode.
    bool activateOsnapMode(const CKrString& name);
    bool deactivateOsnapMode(const CKrString& name);

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

// The program's one manager (made on first use).
CKrCustomOsnapManager* GetKrCustomOsnapManager();
