#pragma once
// The host application's services to the drawing database: finding files,
// naming the product, making and reading databases. The program derives
// its host services from this class.
#include "OdDbDatabase.h"
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"

class OdDbHostAppServices : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdDbHostAppServices)

    enum FindFileHint
    {
        kDefault = 0,
        kFontFile = 1,
        kCompiledShapeFile = 2,
        kTrueTypeFontFile = 3,
        kEmbeddedImageFile = 4,
        kXRefDrawing = 5,
        kPatternFile = 6,
        kFontMapFile = 8,
        kUnderlayFile = 9,
        kTextureMapFile = 10,
    };

    // The full path of the file, or empty. By default: the name itself when
    // such a file exists, else, for a relative name, the file in the
    // database's folder; the hint is not used.
    virtual OdString findFile(const OdString& fileName, OdDbDatabase* db = nullptr, FindFileHint hint = kDefault);
    // The product name; by default the Qt application name.
    virtual OdString product();
    // A new database of the class's registered constructor, bound to these
    // services and given their undo controller; with createDefault its
    // header gets the starting values of the measurement. The editor hears
    // databaseConstructed.
    virtual OdDbDatabasePtr createDatabase(bool createDefault = true,
                                           OdDb::MeasurementValue measurement = OdDb::kEnglish);
    // The undo controller of a new database; by default none, so that
    // nothing is recorded for undo.
    virtual OdDbUndoControllerPtr newUndoController() { return OdDbUndoControllerPtr(); }
    // Reading drawings is not part of the kit yet: a missing file throws
    // OdError(eFileNotFound), any other OdError(eNotImplemented).
    virtual OdDbDatabasePtr readFile(const OdString& fileName, bool allowCPConversion = false,
                                     bool partialLoad = false, OdUInt32 shareMode = Oda::kShareDenyNo,
                                     const OdString& password = OdString());
    // Multi-threading mode; bit 0 turns multi-threading on. 0 by default.
    virtual OdInt16 getMtMode() const { return 0; }
};

using OdDbHostAppServicesPtr = OdSmartPtr<OdDbHostAppServices>;
