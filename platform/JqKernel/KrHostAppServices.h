#pragma once
// The kernel's view of the host application services: the drawing kit's
// host queries (the kit's OdDbHostAppServices) and the host system
// variables, each with a public getter and setter. A setter checks the
// value (an invalid one throws OdError_InvalidSysvarValue naming the
// variable and changes nothing), then, on the GUI thread, fires the
// will-change event, stores the value and fires the changed event with the
// upper-case name. An unchanged value fires nothing. The application
// implements it.
#include "OdDbHostAppServices.h"
#include "OdResBuf.h"
#include <QStringList>

class CKrHostAppServices : public OdDbHostAppServices
{
public:
    // Value kinds of the variables (result-buffer codes).
    enum Kind { kBool = kRtShort, kInt16 = kRtShort, kInt32 = kRtLong, kReal = kRtReal, kText = kRtString };

    virtual bool HasVariable(const OdString& name) const = 0;
    // A copy of the value; unknown names throw OdError(eKeyNotFound).
    virtual OdResBufPtr GetVariable(const OdString& name) const = 0;
    virtual void SetVariable(const OdString& name, const OdResBufPtr& value) = 0;
    // Upper-case names of every host variable, in name order.
    virtual QStringList VariableNames() const = 0;
    // The result-buffer code of the variable's values.
    virtual int VariableKind(const char* name) const = 0;

#define KR_HOST_VAR_INT(NAME)                                            \
    OdInt32 get##NAME() const { return GetVariable(OdString(#NAME))->getInt32(); } \
    void set##NAME(OdInt32 v) { SetVariable(OdString(#NAME), OdResBuf::newRb(VariableKind(#NAME), v)); }
#define KR_HOST_VAR_SHORT(NAME)                                          \
    OdInt16 get##NAME() const { return GetVariable(OdString(#NAME))->getInt16(); } \
    void set##NAME(OdInt16 v) { SetVariable(OdString(#NAME), OdResBuf::newRb(kRtShort, v)); }
#define KR_HOST_VAR_BOOL(NAME)                                           \
    bool get##NAME() const { return GetVariable(OdString(#NAME))->getInt16() != 0; } \
    void set##NAME(bool v) { SetVariable(OdString(#NAME), OdResBuf::newRb(kRtShort, OdInt16(v ? 1 : 0))); }
#define KR_HOST_VAR_TEXT(NAME)                                           \
    OdString get##NAME() const { return GetVariable(OdString(#NAME))->getString(); } \
    void set##NAME(const OdString& v) { SetVariable(OdString(#NAME), OdResBuf::newRb(kRtString, v)); }

    KR_HOST_VAR_INT(LANGUAGE)
    KR_HOST_VAR_TEXT(WSCURRENT)
    KR_HOST_VAR_INT(DEBUGMODE)
    KR_HOST_VAR_INT(DEVOPTIONS)
    KR_HOST_VAR_INT(DISPLAYOPTIONS)
    KR_HOST_VAR_SHORT(RENDERENGINE)
    KR_HOST_VAR_SHORT(SELECTIONEFFECT)
    KR_HOST_VAR_SHORT(PRESELECTIONEFFECT)
    KR_HOST_VAR_SHORT(SECURELOAD)
    KR_HOST_VAR_TEXT(TRUSTEDPATHS)
    KR_HOST_VAR_BOOL(SECUREREMOTEACCESS)
    KR_HOST_VAR_INT(LEGACYCODESEARCH)
    KR_HOST_VAR_SHORT(REMEMBERFOLDERS)
    KR_HOST_VAR_TEXT(LASTOPENFOLDER)
    KR_HOST_VAR_TEXT(LASTATTACHFOLDER)
    KR_HOST_VAR_TEXT(LASTINSERTFOLDER)
    KR_HOST_VAR_TEXT(LASTSHAPEFOLDER)
    KR_HOST_VAR_TEXT(LASTSCRIPTFOLDER)
    KR_HOST_VAR_TEXT(LASTLISPFOLDER)
    KR_HOST_VAR_TEXT(LASTPUBLISHFOLDER)
    KR_HOST_VAR_TEXT(SAVENAME)
    KR_HOST_VAR_INT(OPENFILTERINDEX)
    KR_HOST_VAR_BOOL(FILETABSTATE)
    KR_HOST_VAR_INT(HPASSOC)
    KR_HOST_VAR_SHORT(HPSEPARATE)
    KR_HOST_VAR_SHORT(OSMODE)
    KR_HOST_VAR_SHORT(DYNASNAP)
    KR_HOST_VAR_SHORT(DYNMODE)
    KR_HOST_VAR_BOOL(TEMPOVERRIDES)
    KR_HOST_VAR_INT(OPENGLTEXTURESIZEMAX)
    KR_HOST_VAR_INT(VerticalApplicationsMode)
    KR_HOST_VAR_TEXT(SAVEFILEPATH)
    KR_HOST_VAR_TEXT(LOGFILEPATH)
    KR_HOST_VAR_TEXT(XLOADPATH)
    KR_HOST_VAR_TEXT(MYDOCUMENTSPREFIX)
    KR_HOST_VAR_TEXT(FCTEMPLATE)
    KR_HOST_VAR_BOOL(AUTONEW)
    KR_HOST_VAR_INT(LOCKUI)
    KR_HOST_VAR_SHORT(TABMODE)
    KR_HOST_VAR_TEXT(ACTPATH)
    KR_HOST_VAR_INT(DEBUGMODE2)
    KR_HOST_VAR_INT(TOUCHSCREENMODE)

#undef KR_HOST_VAR_INT
#undef KR_HOST_VAR_SHORT
#undef KR_HOST_VAR_BOOL
#undef KR_HOST_VAR_TEXT
};

using CKrHostAppServicesPtr = OdSmartPtr<CKrHostAppServices>;
