#pragma once
// Result codes and the exception classes of the drawing kit.
#include "OdString.h"
#include <exception>
#include <string>

enum OdResult : int
{
    eOk = 0,
    eNotImplemented = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eOutOfMemory = 4,
    eKeyNotFound = 5,
    eDuplicateKey = 6,
    eInvalidIndex = 7,
    eNullPtr = 8,
    eNotThatKindOfClass = 9,
    eFileNotFound = 10,
    eFileAccessErr = 11,
    eCantOpenFile = 12,
    eInvalidSysvarValue = 13,
    eWrongObjectType = 14,
    eInvalidContext = 15,
    eUserBreak = 16,
    eNotOpenForWrite = 17,
    eFileWriteError = 18,
    eNullObjectId = 19,
    eWasErased = 20,
    ePermanentlyErased = 21,
    eNotOpenForRead = 22,
    eWasNotErased = 23,
    eNotInDatabase = 24,
    eAlreadyInDb = 25,
    eHandleInUse = 26,
    // Reading and writing drawing files.
    eInvalidDwgVersion = 42,
    eEndOfFile = 46,
    eUnknownFileType = 58,
    eInvalidGroupCode = 67,
    eInvalidResBuf = 68,
    eBadDxfSequence = 69,
    eDxfReadAborted = 79,
    eIteratorDone = 129,
    eNotRegistered = 255,
    eAlreadyRegistered = 315,
};

// English description of a result code; unknown codes give "Error <n>".
OdString odrxResultDescription(OdResult code);

class OdError : public std::exception
{
public:
    explicit OdError(OdResult code);
    OdError(OdResult code, const OdString& description);
    OdResult code() const { return m_code; }
    OdString description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    OdResult m_code;
    OdString m_description;
    std::string m_what;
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
