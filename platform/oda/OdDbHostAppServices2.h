#pragma once
// The kit's host services with what the kit asks its host beyond finding
// files and making databases: its own host variables, progress, undo,
// warnings, graphics, the modeler, the pattern manager and passwords. The
// kit keeps its own copy of each of its host variables (the rows of
// KrHostVariableTable.h with kHvSdk); the getter answers the copy and the
// setter stores it. A host that keeps the variables itself overrides the
// pairs and keeps the copies equal.
#include "KrHostVariableTable.h"
#include "OdArray.h"
#include "OdDbHostAppProgressMeter.h"
#include "OdDbHostAppServices.h"
#include "OdGsModule.h"
#include "OdHatchPatternManager.h"

class OdDbKey;
class OdTtfDescriptor;

// What a recovery or an audit found and repaired; a host derives its report
// from it.
class OdDbAuditInfo
{
public:
    // Where a host's report goes: its command line, its audit file, both.
    enum PrintDest
    {
        kUndefined = 0,
        kCmdLine = 1,
        kFile = 2,
        kBoth = 3,
    };
    virtual ~OdDbAuditInfo() = default;
    PrintDest getPrintDest() const { return m_printDest; }
    void setPrintDest(PrintDest dest) { m_printDest = dest; }
    // An object whose value was wrong: its name, the value, what it should
    // be and the value it was given instead.
    virtual void printError(const OdString& name, const OdString& value, const OdString& validation,
                            const OdString& defaultValue);
    virtual void printInfo(const OdString& info);
    int numErrors() const { return m_errors; }
    int numFixes() const { return m_fixes; }
    bool fixErrors() const { return m_fix; }
    void setFixErrors(bool fix) { m_fix = fix; }
    void errorsFound(int count) { m_errors += count; }
    void errorsFixed(int count) { m_fixes += count; }

private:
    int m_errors = 0;
    int m_fixes = 0;
    bool m_fix = true;
    PrintDest m_printDest = kUndefined;
};

// The type in which a setter of a host variable takes its value.
template <class T>
using OdHostVarParam = std::conditional_t<std::is_same_v<T, OdGePoint2d>, const OdGePoint2d&, T>;

class OdDbHostAppServices2 : public OdDbHostAppServices
{
    ODKIT_DECLARE_MEMBERS(OdDbHostAppServices2)

    // The copies start with the rows' defaults.
    OdDbHostAppServices2();

#define OD_HOST_SDK_PAIR(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS)             \
    virtual T get##NAME() const { return m_sdk##NAME; }                        \
    virtual void set##NAME(OdHostVarParam<T> value) { m_sdk##NAME = value; }
    KR_HOST_VARIABLES_SDK(OD_HOST_SDK_PAIR)
#undef OD_HOST_SDK_PAIR

    // --- reading drawings ---------------------------------------------------
    // The kit's own reader of a stream, into a database of databaseClass().
    OdDbDatabasePtr readFile(OdStreamBuf* stream, bool allowCPConversion = false, bool partialLoad = false,
                             const OdString& password = OdString()) override;
    using OdDbHostAppServices::readFile;
    // The kit's recovery: reads the stream again from its start with the
    // recovering reader (OdDbDatabase::recoverFile) and repairs what the
    // drawing holds twice (layouts of one name: the later ones get a name
    // of their own), telling the audit object (null: none). A drawing that
    // cannot be recovered throws the reader's error.
    virtual OdDbDatabasePtr recoverFile(OdStreamBuf* stream, OdDbAuditInfo* audit = nullptr,
                                        const OdString& password = OdString());
    // For tests: the kit's reads (and with recoveryToo its recoveries)
    // throw OdError(code) from now on, for count reads (-1: until cleared);
    // eOk clears it.
    static void setReadFault(OdResult code, bool recoveryToo = false, int count = -1);

    // The object that lays out the header of DWG-style streams; null when
    // the host has none (the header then cannot be filed).
    virtual OdDbKey* getDbKey() { return nullptr; }

    // --- fonts ---------------------------------------------------------------
    // Font types (OdTagFontType): 0 none, 1 SHX, 2 TrueType, 3 shape file,
    // 4 big font.
    // The kit's own choice of a font file for a font name: for SHX and big
    // fonts the alternate font, else nothing.
    virtual OdString getPreferableFont(const OdString& fontName, int fontType);
    // A replacement for a missing font; the kit's own knows none.
    virtual OdString getSubstituteFont(const OdString& /*fontName*/, int /*fontType*/) { return OdString(); }
    // The TrueType file of a font description; false when unknown.
    virtual bool ttfFileNameByDescriptor(const OdTtfDescriptor& /*descriptor*/, OdString& /*fileName*/)
    {
        return false;
    }
    // The alternate font (FONTALT) and the font mapping file, none by default.
    virtual OdString getAlternateFontName() const { return getFONTALT(); }
    virtual OdString getFontMapFileName() { return OdString(); }

    // --- naming -----------------------------------------------------------
    // The program's name; by default product().
    virtual OdString program() { return product(); }
    // The maker's name; by default the Qt organisation name.
    virtual OdString companyName();
    // The kit's own release: "24.7", 24, 7 and "24.7.0".
    virtual OdString releaseMajorMinorString();
    virtual int releaseMajorVersion();
    virtual int releaseMinorVersion();
    virtual OdString versionString();

    // --- progress ---------------------------------------------------------
    // The meter of a long operation; by default one that shows nothing.
    // The kit gives it back with releaseProgressMeter.
    virtual OdDbHostAppProgressMeter* newProgressMeter();
    virtual void releaseProgressMeter(OdDbHostAppProgressMeter* meter);

    // --- warnings ---------------------------------------------------------
    // Every form ends in warning(group, text); by default the newest 256
    // texts are kept in the order given (warnings()), nothing is shown. A group names
    // a kind of warning that the user may hide; null for none.
    virtual void warning(const char* group, const OdString& text);
    virtual void warning(const OdString& text) { warning(nullptr, text); }
    virtual void warning(const char* group, OdResult code) { warning(group, getErrorDescription(code)); }
    virtual void warning(OdResult code) { warning(nullptr, code); }
    virtual void warning(const char* group, const OdError& error) { warning(group, error.description()); }
    virtual void warning(const OdError& error) { warning(nullptr, error); }
    // The description followed by the object's handle.
    virtual void warning(const char* group, OdResult code, const OdDbObjectId& id);
    virtual void warning(OdResult code, const OdDbObjectId& id) { warning(nullptr, code, id); }
    const OdArray<OdString>& warnings() const { return m_warnings; }
    // The text of a result code.
    virtual OdString getErrorDescription(OdResult code) { return odrxResultDescription(code); }

    // --- what the kit makes through its host ----------------------------------
    // A device drawing into a bitmap for a view of a database, or null;
    // flags as the kit passes them. Null by default.
    virtual OdGsDevicePtr gsBitmapDevice(OdRxObject* view = nullptr, OdDbDatabase* database = nullptr,
                                         OdUInt32 flags = 0);
    // A modeler of the kind into `modeler`; eNotImplemented by default.
    virtual OdResult newModeler(OdRxObjectPtr& modeler, OdInt32 kind);
    // The keeper of hatch patterns; none by default.
    virtual OdHatchPatternManager* patternManager() { return nullptr; }
    // Asks for the password of an enciphered drawing into `password`; false
    // when none is given (the default).
    virtual bool getPassword(const OdString& drawingName, bool isXref, OdString& password);

protected:
    // The kit's reader, or with recover its recovering reader.
    OdDbDatabasePtr readStream(OdStreamBuf* stream, bool allowCPConversion, bool partialLoad,
                               const OdString& password, bool recover = false, OdDbAuditInfo* audit = nullptr);

#define OD_HOST_SDK_COPY(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) T m_sdk##NAME;
    KR_HOST_VARIABLES_SDK(OD_HOST_SDK_COPY)
#undef OD_HOST_SDK_COPY

private:
    static constexpr size_t kKeptWarnings = 256;
    OdArray<OdString> m_warnings;
};

using OdDbHostAppServices2Ptr = OdSmartPtr<OdDbHostAppServices2>;
