/*
 * Gives the default host behaviour: looking up files, and making or reading databases. Creating
 * and reading both take the class from databaseClass, bind the new database to these services,
 * give it an undo controller and only then tell the editor's listeners. Reading by file name
 * merely checks and opens the file, then hands over to the stream form. Errors leave as OdError
 * exceptions, before any event is fired.
 */
#include "OdDbHostAppServices.h"
#include "OdDbPlotSettingsValidator.h"
#include "OdEditor.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ODKIT_DEFINE_MEMBERS(OdDbHostAppServices, OdRxObject, nullptr)

OdString OdDbHostAppServices::findFile(const OdString& fileName, OdDbDatabase* db, FindFileHint /*hint*/)
{
    if (fileName.isEmpty())
        return OdString();
    // A relative name is tried against the process's current folder first, so a file there wins
    // over one beside the drawing. For a drawing in /work, "fonts/a.shx" is then tried as
    // /work/fonts/a.shx. Folders do not count as files.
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

OdDbPlotSettingsValidator* OdDbHostAppServices::plotSettingsValidator()
{
    static OdStaticRxObject<OdDbPlotSettingsValidator2> validator;
    return &validator;
}

OdString OdDbHostAppServices::product()
{
    return QCoreApplication::applicationName();
}

OdRxClass* OdDbHostAppServices::databaseClass() const
{
    return OdDbDatabase::desc();
}

OdDbDatabasePtr OdDbHostAppServices::createDatabase(bool createDefault, OdDb::MeasurementValue measurement)
{
    OdRxClass* cls = databaseClass();
    // An override of databaseClass may return null; the plain database class then serves.
    OdRxObjectPtr object = (cls ? cls : OdDbDatabase::desc())->create();
    OdDbDatabasePtr db = OdDbDatabasePtr::checked(object.get());
    if (!db)
        throw OdError(eNullPtr, OdString("The database class made no database"));
    db->setAppServices(this);
    db->setUndoController(newUndoController().get());
    if (createDefault)
        db->initialize(measurement);
    // Fired last, so listeners meet a database that already has its services, undo controller and
    // starting values. Without an editor event object the step is skipped.
    if (OdRxEventPtr events = odrxEvent())
        events->fire_databaseConstructed(db.get());
    return db;
}

OdDbDatabasePtr OdDbHostAppServices::readFile(const OdString& fileName, bool allowCPConversion, bool partialLoad,
                                              OdUInt32 /*shareMode*/, const OdString& password)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        throw OdError(eFileNotFound, OdString("File %1 not found").arg(fileName));
    if (info.isDir())
        throw OdError(eCantOpenFile, OdString("%1 is a folder, not a drawing").arg(fileName));
    // The smart pointer holds the stream open through the whole read. The call below is virtual,
    // so a derived class that overrides the stream form also handles reads by file name.
    OdStreamBufPtr stream = OdFileBuf::open(fileName, Oda::kFileRead, Oda::kOpenExisting);
    return readFile(stream.get(), allowCPConversion, partialLoad, password);
}

OdDbDatabasePtr OdDbHostAppServices::readFile(OdStreamBuf* stream, bool allowCPConversion, bool partialLoad,
                                              const OdString& password)
{
    if (!stream)
        throw OdError(eNullPtr, OdString("No stream to read a drawing from"));
    OdRxClass* cls = databaseClass();
    OdRxObjectPtr object = (cls ? cls : OdDbDatabase::desc())->create();
    OdDbDatabasePtr db = OdDbDatabasePtr::checked(object.get());
    if (!db)
        throw OdError(eNullPtr, OdString("The database class made no database"));
    db->setAppServices(this);
    // Read before anything hears of the database: a failed read drops it.
    db->readFile(stream, allowCPConversion, partialLoad, password);
    // Attached after the read, so the controller is not in place while the drawing loads.
    db->setUndoController(newUndoController().get());
    if (OdRxEventPtr events = odrxEvent()) {
        events->fire_databaseConstructed(db.get());
        events->fire_dwgFileOpened(db.get(), stream->fileName());
        events->fire_initialDwgFileOpenComplete(db.get());
    }
    return db;
}
