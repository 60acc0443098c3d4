#include "OdDbHostAppServices.h"
#include "OdEditor.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ODKIT_DEFINE_MEMBERS(OdDbHostAppServices, OdRxObject, nullptr)

OdString OdDbHostAppServices::findFile(const OdString& fileName, OdDbDatabase* db, FindFileHint /*hint*/)
{
    if (fileName.isEmpty())
        return OdString();
    const QFileInfo direct(fileName);
    if (direct.isFile())
        return QDir::toNativeSeparators(direct.absoluteFilePath());
    if (db && direct.isRelative() && !db->getFilename().isEmpty()) {
        const QFileInfo beside(QFileInfo(db->getFilename()).absoluteDir(), fileName);
        if (beside.isFile())
            return QDir::toNativeSeparators(beside.absoluteFilePath());
    }
    return OdString();
}

OdString OdDbHostAppServices::product()
{
    return QCoreApplication::applicationName();
}

OdDbDatabasePtr OdDbHostAppServices::createDatabase(bool createDefault, OdDb::MeasurementValue measurement)
{
    OdRxObjectPtr object = OdDbDatabase::desc()->create();
    OdDbDatabasePtr db = OdDbDatabasePtr::checked(object.get());
    if (!db)
        throw OdError(eNullPtr, OdString("The database class made no database"));
    db->setAppServices(this);
    db->setUndoController(newUndoController().get());
    if (createDefault)
        db->initialize(measurement);
    if (OdRxEventPtr events = odrxEvent())
        events->fire_databaseConstructed(db.get());
    return db;
}

OdDbDatabasePtr OdDbHostAppServices::readFile(const OdString& fileName, bool, bool, OdUInt32, const OdString&)
{
    if (!QFileInfo(fileName).isFile())
        throw OdError(eFileNotFound, OdString("File %1 not found").arg(fileName));
    throw OdError(eNotImplemented, OdString("Reading drawing files is not implemented: %1").arg(fileName));
}
