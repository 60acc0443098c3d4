#pragma once
// The drawing database. For now it keeps the drawing's header variables by
// name (letter case ignored, as drawing headers do) and tells its reactors
// and the editor about their changes.
#include "OdArray.h"
#include "OdReactorList.h"
#include "OdResBuf.h"
#include "OdRxKitClass.h"
#include <QHash>

class OdDbDatabase;
class OdDbHostAppServices;

namespace OdDb {
enum MeasurementValue
{
    kEnglish = 0,
    kMetric = 1,
};
} // namespace OdDb

class OdDbDatabaseReactor : public virtual OdRxObject
{
public:
    // name is the variable's upper-case name.
    virtual void headerSysVarWillChange(const OdDbDatabase* /*db*/, const OdString& /*name*/) {}
    virtual void headerSysVarChanged(const OdDbDatabase* /*db*/, const OdString& /*name*/) {}
    // The database is being destroyed.
    virtual void goodbye(const OdDbDatabase* /*db*/) {}
};

// Its class "OdDbDatabase" makes plain databases until a program sets its
// own constructor on it (OdDbDatabase::desc()->setConstructor), after which
// OdDbHostAppServices::createDatabase makes the program's class.
class OdDbDatabase : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdDbDatabase)

    OdDbDatabase() = default;
    ~OdDbDatabase() override;
    // The class's own constructor: a plain database.
    static OdRxObjectPtr pseudoConstructor();

    OdDbHostAppServices* appServices() const { return m_appServices; }
    void setAppServices(OdDbHostAppServices* services) { m_appServices = services; }
    OdString getFilename() const { return m_fileName; }
    void setFilename(const OdString& fileName) { m_fileName = fileName; }

    // Gives the header its starting values for the measurement (the
    // variable MEASUREMENT); no events fire.
    virtual void initialize(OdDb::MeasurementValue measurement);

    // Variables by name. An entry of the variable dictionary
    // ("ODDB_SYSVARDICT") of that exact name answers first; otherwise, or
    // when its callback asks for the same name again, the header does.
    // Unknown names throw OdError(eKeyNotFound).
    OdResBufPtr getSysVar(const OdString& name);
    void setSysVar(const OdString& name, const OdResBuf* value);
    void setSysVar(const OdString& name, const OdResBufPtr& value) { setSysVar(name, value.get()); }

    bool hasHeaderVar(const OdString& name) const;
    // A copy of the stored value; unknown names throw OdError(eKeyNotFound).
    OdResBufPtr headerVar(const OdString& name) const;
    // Stores a value with the change events (will-change to the database
    // reactors and the editor, store, changed to both). An unchanged value
    // fires nothing. A number given for a stored number is converted to the
    // stored kind; any other change of kind throws
    // OdError_InvalidSysvarValue, and null throws OdError(eNullPtr).
    void setHeaderVar(const OdString& name, const OdResBuf* value);
    // Stores without events or checks (defaults, file reading).
    void initHeaderVar(const OdString& name, const OdResBuf* value);
    // Upper-case names in order of first storing.
    OdArray<OdString> headerVarNames() const;

    void addReactor(OdDbDatabaseReactor* reactor) { m_reactors.add(reactor); }
    void removeReactor(OdDbDatabaseReactor* reactor) { m_reactors.remove(reactor); }
    // Header events to the database reactors, unless notifications are off.
    void fireHeaderSysVarWillChange(const OdString& name);
    void fireHeaderSysVarChanged(const OdString& name);
    void enableNotifications(bool enable) { m_notify = enable; }
    bool notificationsEnabled() const { return m_notify; }

private:
    OdDbHostAppServices* m_appServices = nullptr;
    OdString m_fileName;
    QHash<QString, OdResBufPtr> m_header;
    OdArray<OdString> m_headerOrder;
    OdReactorList<OdDbDatabaseReactor> m_reactors;
    bool m_notify = true;
};

using OdDbDatabasePtr = OdSmartPtr<OdDbDatabase>;
