#pragma once
// Result codes and the exception classes of the drawing kit.
#include "OdString.h"
#include <exception>
#include <string>

enum OdResult : int
{
    // The numbers of the kit's message table (the system services' texts).
    eOk = 0,
    eNotImplemented = 3,
    eNotApplicable = 4,
    eInvalidInput = 5,
    eOutOfMemory = 9,
    eHandleInUse = 19,
    eNullPtr = 20,
    eNullObjectId = 21,
    eKeyNotFound = 26,
    eDuplicateKey = 27,
    eInvalidIndex = 28,
    eAlreadyInDb = 31,
    eWrongObjectType = 39,
    eCantOpenFile = 48,
    eFileWriteError = 50,
    eNoFileName = 51,
    eFileAccessErr = 53,
    eFileNotFound = 57,
    eNotOpenForRead = 61,
    eNotOpenForWrite = 62,
    eNotThatKindOfClass = 63,
    eWasErased = 88,
    ePermanentlyErased = 89,
    eIteratorDone = 129,
    eNoActiveTransactions = 192,
    eNotInDatabase = 138,
    eInvalidContext = 225,
    eNotRegistered = 255,
    // The modeler's refusals.
    eGeneralModelingFailure = 144,
    eNonCoplanarGeometry = 146,
    eDegenerateGeometry = 147,
    eInvalidAxis = 148,
    eNonPlanarEntity = 152,
    eAlreadyRegistered = 315,
    // Reading and writing drawing files.
    eInvalidDwgVersion = 42,
    eEndOfFile = 46,
    eUnknownFileType = 58,
    eInvalidGroupCode = 67,
    eInvalidResBuf = 68,
    eBadDxfSequence = 69,
    eDxfReadAborted = 79,
    eInvalidDrawing = 2,
    eDwgNotRecoverable = 77,
    eFileOpenCancelled = 294,
    eDwgFileIsEncrypted = 308,
    eDecryptionError = 310,
    // An application's objects in a drawing need attention; the error's
    // context says which application and what kind of attention.
    eTxError = 451,
    // Codes of this kit that have no text in the message table.
    eInvalidSysvarValue = 400,
    eUserBreak = 401,
    eWasNotErased = 402,
};

// English description of a result code; unknown codes give "Error <n>".
OdString odrxResultDescription(OdResult code);

class OdRxObject;
template <class T> class OdSmartPtr;

class OdError : public std::exception
{
public:
    explicit OdError(OdResult code);
    OdError(OdResult code, const OdString& description);
    // An error that carries a context object (held while the error lives).
    OdError(OdResult code, const OdString& description, OdRxObject* context);
    OdError(const OdError& other);
    OdError& operator=(const OdError& other);
    ~OdError() override;
    OdResult code() const { return m_code; }
    OdString description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }
    // What the error is about, when the code has a context; null otherwise.
    OdSmartPtr<OdRxObject> context() const;

private:
    OdResult m_code;
    OdString m_description;
    std::string m_what;
    OdRxObject* m_context = nullptr;
};

class OdRxClass;

class OdError_NotThatKindOfClass : public OdError
{
public:
    OdError_NotThatKindOfClass(const OdRxClass* from, const OdRxClass* to);
};

class OdError_InvalidSysvarValue : public OdError
{
public:
    explicit OdError_InvalidSysvarValue(const OdString& name);
    OdString name() const { return m_name; }

private:
    OdString m_name;
};

// A user cancel while waiting for input.
class OdEdCancel : public OdError
{
public:
    OdEdCancel() : OdError(eUserBreak, OdString("User break")) {}
};

// A keyword given in answer to a prompt.
class OdEdKeyword : public OdError
{
public:
    OdEdKeyword(int index, const OdString& keyword)
        : OdError(eOk, keyword), m_index(index), m_keyword(keyword) {}
    int keywordIndex() const { return m_index; }
    const OdString& keyword() const { return m_keyword; }

private:
    int m_index;
    OdString m_keyword;
};
