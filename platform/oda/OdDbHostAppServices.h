#pragma once
// The host application's services to the drawing database: finding files,
// naming the product, making and reading databases. The program derives
// its host services from this class.
#include "OdDbDatabase.h"
#include "OdDbLayoutManager.h"
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"

class OdDbPlotSettingsValidator;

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
    // The class of the databases that the kit makes through these services
    // (created and read ones alike); OdDbDatabase by default.
    virtual OdRxClass* databaseClass() const;
    // A new database of databaseClass(), bound to these services and given
    // their undo controller; with createDefault its header gets the
    // starting values of the measurement. The editor hears
    // databaseConstructed.
    virtual OdDbDatabasePtr createDatabase(bool createDefault = true,
                                           OdDb::MeasurementValue measurement = OdDb::kEnglish);
    // The undo controller of a new database; by default none, so that
    // nothing is recorded for undo.
    virtual OdDbUndoControllerPtr newUndoController() { return OdDbUndoControllerPtr(); }
    // Reads a drawing (ASCII DXF, R12 to 2018; see OdDbDatabase::readFile)
    // into a new database of databaseClass(), bound to these services
    // and, once read, given their undo controller; the editor then hears
    // databaseConstructed and dwgFileOpened (with the stream's file name). A missing file throws OdError(eFileNotFound), a
    // folder or an unreadable file eCantOpenFile, a DWG drawing
    // eInvalidDwgVersion; a failed read leaves no database behind.
    virtual OdDbDatabasePtr readFile(const OdString& fileName, bool allowCPConversion = false,
                                     bool partialLoad = false, OdUInt32 shareMode = Oda::kShareDenyNo,
                                     const OdString& password = OdString());
    // The same from a stream; the file name is the stream's.
    virtual OdDbDatabasePtr readFile(OdStreamBuf* stream, bool allowCPConversion = false, bool partialLoad = false,
                                     const OdString& password = OdString());
    // Multi-threading mode; bit 0 turns multi-threading on. 0 by default.
    virtual OdInt16 getMtMode() const { return 0; }
    // The layout manager of the drawings of these services.
    OdDbLayoutManager* layoutManager() { return &m_layoutManager; }
    // The validator through which plot settings of these services'
    // drawings are changed; by default the kit's one process-wide
    // validator (an OdDbPlotSettingsValidator2).
    virtual OdDbPlotSettingsValidator* plotSettingsValidator();

private:
    OdDbLayoutManager m_layoutManager;
};

using OdDbHostAppServicesPtr = OdSmartPtr<OdDbHostAppServices>;
