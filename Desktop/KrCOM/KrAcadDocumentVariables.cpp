// The document's variables, commands, undo marks, transactions and
// activation.
#include "KrAcadDocument.h"
#include "KrAutomationConversions.h"
#include "KrComApiFrame.h"
#include "KrComError.h"
#include "KrCommandExpression.h"
#include "KrCommandToken.h"
#include "KrDisplayDevice.h"
#include "KrMachineSettings.h"
#include "KrSetVarValidator.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include "OdSysVarDict.h"
// The drawing's units and the kinds of group codes, for reading values.
#include "KrDatabase.h"
#include "KrUnitsFormatter.h"
#include "OdDbHeaderVariables.h"
#include "OdDxfCode.h"
#include <QCoreApplication>
#include <QPointer>
#include <limits>

namespace acad_document_variables {

constexpr int kRtInt8 = 280;
constexpr int kRtBool = 290;
constexpr int kRtCommandText = 1000;

// The dictionary's entry of the name, or null.
OdSysVarInfoPtr variableInfo(const OdString& name)
{
    const OdSysVarDictionaryPtr dictionary = odSysVarDictionary();
    return dictionary ? dictionary->findInfo(name) : OdSysVarInfoPtr();
}

// The buffer that a VARIANT's value makes (5010 for a boolean), or the
// HRESULT why none.
HRESULT bufferFromVariant(const VARIANT& given, OdResBufPtr& buffer)
{
    VARTYPE type = given.vt;
    const bool byRef = (type & VT_BYREF) != 0;
    type &= VARTYPE(~VT_BYREF);
    if (type & VT_ARRAY) {
        if ((type & VARTYPE(~VT_ARRAY)) != VT_R8)
            return E_FAIL;
        SAFEARRAY* array = byRef ? (given.pparray ? *given.pparray : nullptr) : given.parray;
        if (!array)
            return E_FAIL;
        LONG low = 0, high = -1;
        HRESULT hr = SafeArrayGetLBound(array, 1, &low);
        if (SUCCEEDED(hr))
            hr = SafeArrayGetUBound(array, 1, &high);
        if (FAILED(hr))
            return hr;
        VARIANT plain;
        VariantInit(&plain);
        plain.vt = VT_ARRAY | VT_R8;
        plain.parray = array;
        if (high - low == 1) {
            OdGePoint2d point;
            hr = SafeArrayToPoint2d(plain, point);
            if (FAILED(hr))
                return hr;
            buffer = OdResBuf::newRb(kRtPoint2d, point);
            return S_OK;
        }
        if (high - low == 2) {
            OdGePoint3d point;
            hr = VariantToPoint3d(plain, point);
            if (FAILED(hr))
                return hr;
            buffer = OdResBuf::newRb(kRt3dPoint, point);
            return S_OK;
        }
        return E_FAIL;
    }
    if (byRef && !given.byref)
        return E_FAIL;
    switch (type) {
    case VT_I2:
        buffer = OdResBuf::newRb(kRtShort, OdInt16(byRef ? *given.piVal : given.iVal));
        return S_OK;
    case VT_I4:
        buffer = OdResBuf::newRb(kRtLong, OdInt32(byRef ? *given.plVal : given.lVal));
        return S_OK;
    case VT_R8:
        buffer = OdResBuf::newRb(kRtReal, byRef ? *given.pdblVal : given.dblVal);
        return S_OK;
    case VT_BSTR:
        buffer = OdResBuf::newRb(kRtString, OdString(KrQStringFromBstr(byRef ? *given.pbstrVal : given.bstrVal)));
        return S_OK;
    case VT_BOOL: {
        const VARIANT_BOOL value = byRef ? *given.pboolVal : given.boolVal;
        buffer = OdResBuf::newRb(kRtLong, OdInt32(0));
        if (value == VARIANT_TRUE)
            buffer->setInt32(1);
        else if (value == VARIANT_FALSE)
            buffer->setInt32(0);
        return S_OK;
    }
    default:
        return E_FAIL;
    }
}

bool isWholeNumberType(int type)
{
    return type == kRtShort || type == kRtLong || type == kRtInt8;
}

// Whether a whole number fits the variable's own type: a variable of 16 or
// 8 bits takes only values of 16 bits.
bool fitsVariable(int variableType, const OdResBuf& buffer)
{
    if (!isWholeNumberType(buffer.restype()))
        return true;
    const OdInt64 value = buffer.getInt64();
    if (variableType == kRtShort || variableType == kRtInt8)
        return value >= std::numeric_limits<OdInt16>::min() && value <= std::numeric_limits<OdInt16>::max();
    return true;
}

// The smallest buffer that holds a whole number without losing it: 16 bits
// for a 32-bit value that fits, then 8 bits for a 16-bit one that fits (a
// value made 16 bits here goes no further).
void narrow(OdResBuf& buffer)
{
    const OdInt64 value = buffer.getInt64();
    if (buffer.restype() == kRtLong) {
        if (value >= std::numeric_limits<OdInt16>::min() && value <= std::numeric_limits<OdInt16>::max()) {
            buffer.setRestype(kRtShort);
            buffer.setInt16(OdInt16(value));
        }
    } else if (buffer.restype() == kRtShort) {
        if (value >= std::numeric_limits<OdInt8>::min() && value <= std::numeric_limits<OdInt8>::max()) {
            buffer.setRestype(kRtInt8);
            buffer.setInt8(OdInt8(value));
        }
    }
}

// The kind of value a buffer holds, as its reader takes it: a buffer that a
// variable's entry answers with a drawing file's group code (70, 40, 10, …)
// reads as the value of that code, as LISP's getvar reads it.
int readKind(const OdResBuf& buffer)
{
    const int code = buffer.restype();
    if (code >= 5000 || code == kRtInt8 || code == kRtBool)
        return code;
    switch (OdDxfCode::_getType(code)) {
    case OdDxfCode::Bool: return kRtBool;
    case OdDxfCode::Integer8: return kRtInt8;
    case OdDxfCode::Integer16: return kRtShort;
    case OdDxfCode::Integer32: return kRtLong;
    case OdDxfCode::Integer64: return kRtInt64;
    case OdDxfCode::Double:
    case OdDxfCode::Angle: return kRtReal;
    case OdDxfCode::Name:
    case OdDxfCode::String:
    case OdDxfCode::LayerName: return kRtString;
    case OdDxfCode::Point: return std::holds_alternative<OdGePoint2d>(buffer.value()) ? kRtPoint2d : kRt3dPoint;
    default: return code;
    }
}

// Whether the variable is one of the drawing's own switches, which the
// drawing reports as 16-bit numbers 0 and 1.
bool isDrawingSwitch(const OdString& name)
{
    const OdDbHeaderVariable* row = odDbHeaderVariable(name);
    return row && row->code == kRtBool;
}

// Points are read in the drawing's current UCS, as getvar reads them; the
// view's centre, target and direction and the UCS origin come so already.
bool readInUcs(const OdString& name)
{
    const QString upper = QString(name).toUpper();
    return upper != QLatin1String("VIEWCTR") && upper != QLatin1String("UCSORG") &&
           upper != QLatin1String("VIEWDIR") && upper != QLatin1String("TARGET");
}

// Refusals of the variable members, each with its reason for the client.
HRESULT closedDrawing()
{
    return KrComReportError(E_FAIL, QCoreApplication::translate("CKrAcadDocument",
                                                                "The drawing of this document object is closed."));
}

HRESULT unknownVariable(const OdString& name)
{
    return KrComReportError(E_FAIL, QCoreApplication::translate("CKrAcadDocument", "%1 is no system variable.")
                                        .arg(QString(name).toUpper()));
}

HRESULT refusedValue(const OdString& name, const QString& why)
{
    return KrComReportError(E_FAIL, QCoreApplication::translate("CKrAcadDocument", "%1 does not take the value: %2")
                                        .arg(QString(name).toUpper(), why));
}

// Posting: the text as command-line text (1000) or LISP (5005), ended by
// 5000.
OdResBufPtr commandChain(const CKrString& text)
{
    const int type = text.startsWith(QLatin1Char('(')) ? kRtString : kRtCommandText;
    OdResBufPtr chain = OdResBuf::newRb(type, OdString(text));
    chain->setNext(OdResBuf::newRb(kRtNone));
    return chain;
}
} // namespace acad_document_variables

HRESULT KrVariableToVariant(OdDbDatabase* database, const OdString& variable, VARIANT* value, const char* method)
{
    using namespace acad_document_variables;
    if (!database)
        return E_FAIL;
    OdResBufPtr buffer;
    try {
        buffer = database->getSysVar(variable);
    } catch (const OdError&) {
        if (method)
            KrComApiFrame::HandleException(method);
        return unknownVariable(variable);
    }
    if (!buffer)
        return unknownVariable(variable);
    // A variable of the dictionary may map its value first.
    const OdSysVarInfoPtr info = variableInfo(variable);
    if (info && info->m_mapper) {
        try {
            info->m_mapper(database, buffer.get(), 0);
        } catch (const OdError& error) {
            return KrComReportError(E_FAIL, QStringLiteral("%1: %2").arg(QString(variable).toUpper(),
                                                                          QString(error.description())));
        }
    }
    int kind = readKind(*buffer);
    // The drawing reports its own switches (XEDIT, ...) as 16-bit numbers;
    // automation carries them as the booleans they are.
    if (kind == kRtShort && isDrawingSwitch(variable))
        kind = kRtBool;
    switch (kind) {
    case kRtShort:
        value->vt = VT_I2;
        value->iVal = buffer->getInt16();
        return S_OK;
    case kRtLong:
        value->vt = VT_I4;
        value->lVal = buffer->getInt32();
        return S_OK;
    case kRtInt64: {
        // A 64-bit value (REQUIREDVERSIONS) as a 32-bit integer where it
        // fits, else as a real, which keeps it whole up to 2^53.
        const OdInt64 wide = buffer->getInt64();
        if (wide >= std::numeric_limits<LONG>::min() && wide <= std::numeric_limits<LONG>::max()) {
            value->vt = VT_I4;
            value->lVal = LONG(wide);
        } else {
            value->vt = VT_R8;
            value->dblVal = double(wide);
        }
        return S_OK;
    }
    case kRtReal:
    case kRtAngle:
    case kRtOrient:
        value->vt = VT_R8;
        value->dblVal = buffer->getDouble();
        return S_OK;
    case kRtBool: {
        // A switch (FILEDIA, PICKFIRST, XEDIT, ...) is VARIANT_TRUE (-1) or
        // VARIANT_FALSE (0); getvar's 1 is VARIANT_TRUE.
        value->vt = VT_BOOL;
        const bool on = buffer->restype() == kRtBool ? buffer->getBool() : buffer->getInt64() != 0;
        value->boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    case kRtInt8:
        value->vt = VT_I2;
        value->iVal = SHORT(buffer->getInt8());
        return S_OK;
    case kRtString: {
        BSTR text = KrBstrFromQString(QString(buffer->getString()));
        if (!text)
            return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
        value->bstrVal = text;
        return S_OK;
    }
    case kRtPoint2d:
        return Point2dToVariant(buffer->getPoint2d(), *value);
    case kRt3dPoint: {
        OdGePoint3d point = buffer->getPoint3d();
        if (readInUcs(variable))
            if (const auto* drawing = dynamic_cast<const CKrDatabase*>(database))
                if (const CKrUnitsFormatter* units = drawing->GetUnitsFormatter())
                    point = units->PointToUCS(point);
        return Point3dToVariant(point, *value);
    }
    default:
        return KrComReportError(E_FAIL, QStringLiteral("%1 holds a value of group code %2, which automation does "
                                                       "not carry").arg(QString(variable).toUpper())
                                            .arg(buffer->restype()));
    }
}

HRESULT CKrAcadDocument::GetVariable(BSTR name, VARIANT* value)
{
    using namespace acad_document_variables;
    return KR_COM_API_CALL("GetVariable", [&]() -> HRESULT {
        OdDbDatabase* database = GetDatabase();
        if (!database)
            return closedDrawing();
        if (!value)
            return E_INVALIDARG;
        return KrVariableToVariant(database, OdString(KrQStringFromBstr(name)), value, "GetVariable");
    });
}

HRESULT CKrAcadDocument::SetVariable(BSTR name, VARIANT value)
{
    using namespace acad_document_variables;
    return KR_COM_API_CALL("SetVariable", [&]() -> HRESULT {
        OdDbDatabase* database = GetDatabase();
        if (!database)
            return closedDrawing();
        const OdString variable(KrQStringFromBstr(name));
        OdResBufPtr current;
        try {
            current = database->getSysVar(variable);
        } catch (const OdError&) {
            return unknownVariable(variable);
        }
        if (!current)
            return unknownVariable(variable);
        const int currentType = current->restype();

        CComVariant given;
        const HRESULT copied = given.Copy(&value);
        if (FAILED(copied))
            return copied;
        VARTYPE wanted = VT_EMPTY;
        // A switch takes back the boolean it reads as (VARIANT_TRUE is 1),
        // never as the number -1.
        const bool switchGiven = (given.vt & VARTYPE(~VT_BYREF)) == VT_BOOL &&
                                 (readKind(*current) == kRtBool || isDrawingSwitch(variable));
        if (switchGiven)
            wanted = VT_EMPTY;
        else if (currentType == kRtReal || currentType == kRtAngle || currentType == kRtOrient)
            wanted = VT_R8;
        else if (currentType == kRtShort)
            wanted = VT_I2;
        else if (currentType == kRtLong)
            wanted = VT_I4;
        if (wanted != VT_EMPTY && given.vt != wanted) {
            CComVariant converted;
            if (SUCCEEDED(VariantChangeType(&converted, &given, 0, wanted)))
                given = converted;
        }

        OdResBufPtr buffer;
        const HRESULT built = bufferFromVariant(given, buffer);
        if (FAILED(built))
            return KrComReportError(built, QCoreApplication::translate(
                                               "CKrAcadDocument",
                                               "%1 does not take a value of type code %2: a variable takes a whole "
                                               "number, a real, a text, a boolean or a point (an array of 2 or 3 "
                                               "doubles)")
                                               .arg(QString(variable).toUpper())
                                               .arg(int(given.vt)));
        // A whole number the variable cannot hold is refused, never cut.
        if (!fitsVariable(currentType, *buffer))
            return KrComReportError(E_INVALIDARG,
                                    QCoreApplication::translate("CKrAcadDocument",
                                                                "%1 holds 16-bit whole numbers: %2 does not fit.")
                                        .arg(QString(variable).toUpper())
                                        .arg(buffer->getInt64()));
        narrow(*buffer);

        const OdSysVarInfoPtr info = variableInfo(variable);
        if (!info)
            return unknownVariable(variable);
        // A read-only variable changes nothing: that is no success, and the
        // client hears why. A refused change of a security setting is
        // logged, as every other one is.
        if (info->isReadOnly()) {
            const QString upper = QString(variable).toUpper();
            if (info->m_guarded)
                CKrSecuritySettingsChange::Log(
                    CKrString(upper), CKrString(KrShownValueText(*buffer)),
                    CKrString(QStringLiteral("refused: read only by name (an automation client asked)")));
            return KrComReportError(E_FAIL, QCoreApplication::translate("CKrAPIImpl", "%1 is read only.").arg(upper));
        }
        try {
            const std::shared_ptr<CKrSetVarValidator> validator = CKrSetVarValidator::GetValidator();
            if (validator && !validator->IsValid(CKrString(QString(variable)), buffer.get(), database))
                return refusedValue(variable, KrShownValueText(*buffer));
            if (info->m_mapper)
                info->m_mapper(database, buffer.get(), 1);
            database->setSysVar(variable, buffer);
        } catch (const OdError& error) {
            return refusedValue(variable, KrShownValueText(*buffer) + QStringLiteral(" (") +
                                              QString(error.description()) + QLatin1Char(')'));
        }
        return S_OK;
    });
}

HRESULT CKrAcadDocument::SendCommand(BSTR command)
{
    using namespace acad_document_variables;
    return KR_COM_API_CALL("SendCommand", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        CKrSystemServices* services = GetKrSystemServices();
        if (!services)
            return E_FAIL;
        CKrString text(KrQStringFromBstr(command));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const OdResBufPtr chain = commandChain(text);
        const CKrExpressionParserData settings;
        if (IsActiveDocument()) {
            services->PostCommand(&settings, chain);
            return S_OK;
        }
        // A drawing that is not the active one gets the text itself, on the
        // next pass of the event loop, while it is still open.
        CKrDocument* document = m_document;
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return E_FAIL;
        QMetaObject::invokeMethod(
            application,
            [document, chain] {
                CKrSystemServices* now = GetKrSystemServices();
                if (!now || !now->GetDocumentManager().IsOpenDocument(document))
                    return;
                CKrExpressionParserData typed;
                typed.SetCommandLineText(true);
                now->SendStringToExecute(document, &typed, chain);
            },
            Qt::QueuedConnection);
        return S_OK;
    });
}

HRESULT CKrAcadDocument::Regen(LONG whichViewports)
{
    return KR_COM_API_CALL("Regen", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (whichViewports != 0 && whichViewports != 1)
            return E_INVALIDARG;
        if (CKrDisplayDeviceBase* device = m_document->GetDevice()) {
            device->Regenerate(OdDbObjectId());
            device->Update();
        }
        return S_OK;
    });
}

HRESULT CKrAcadDocument::StartUndoMark()
{
    return KR_COM_API_CALL("StartUndoMark", [&]() -> HRESULT {
        OdDbDatabase* database = GetDatabase();
        if (!database)
            return E_FAIL;
        database->startUndoRecord();
        database->startUndoBlock();
        return S_OK;
    });
}

HRESULT CKrAcadDocument::EndUndoMark()
{
    return KR_COM_API_CALL("EndUndoMark", [&]() -> HRESULT {
        OdDbDatabase* database = GetDatabase();
        if (!database)
            return E_FAIL;
        database->endUndoBlock();
        return S_OK;
    });
}

HRESULT CKrAcadDocument::StartTransaction()
{
    return KR_COM_API_CALL("StartTransaction", [&]() -> HRESULT {
        OdDbDatabase* database = GetDatabase();
        if (!database)
            return E_FAIL;
        database->startTransaction();
        return S_OK;
    });
}

HRESULT CKrAcadDocument::EndTransaction()
{
    return KR_COM_API_CALL("EndTransaction", [&]() -> HRESULT {
        OdDbDatabase* database = GetDatabase();
        if (!database)
            return E_FAIL;
        database->endTransaction();
        return S_OK;
    });
}

HRESULT CKrAcadDocument::AbortTransaction()
{
    return KR_COM_API_CALL("AbortTransaction", [&]() -> HRESULT {
        OdDbDatabase* database = GetDatabase();
        if (!database)
            return E_FAIL;
        database->abortTransaction();
        return S_OK;
    });
}

HRESULT CKrAcadDocument::NumActiveTransactions(LONG* count)
{
    return KR_COM_API_CALL("NumActiveTransactions", [&]() -> HRESULT {
        OdDbDatabase* database = GetDatabase();
        if (!database)
            return E_FAIL;
        if (!count)
            return E_INVALIDARG;
        *count = database->numActiveTransactions();
        return S_OK;
    });
}

HRESULT CKrAcadDocument::Activate()
{
    return KR_COM_API_CALL("Activate", [&]() -> HRESULT {
        CKrDocumentManager* manager = documentManager();
        if (!m_document || !manager)
            return E_FAIL;
        manager->SetActiveDocument(m_document);
        // The manager may refuse the switch: that is no success.
        return manager->GetActiveDocument() == m_document ? S_OK : E_FAIL;
    });
}
