/*
 * Turns numeric result codes into English text and implements the exceptions that carry them. An
 * error built from a code alone takes its text from the switch below, while the derived classes
 * build a text of their own and pass it up. The constructors lead to one that stores the code, the
 * text and a narrow copy for what(). An error may also hold a counted reference to a context
 * object, and copying, assigning and destroying errors keep that count balanced.
 */
#include "OdError.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

const OdString OdString::kEmpty;

// The switch has no default case, so a compiler that checks enum switches can point out an
// enumerator added without a text.
OdString odrxResultDescription(OdResult code)
{
    switch (code) {
    case eOk: return OdString("No error");
    case eNotImplemented: return OdString("Not implemented");
    case eGeneralModelingFailure: return OdString("General modeling failure");
    case eNonCoplanarGeometry: return OdString("Non coplanar geometry");
    case eDegenerateGeometry: return OdString("Degenerate geometry");
    case eInvalidAxis: return OdString("Invalid axis");
    case eNonPlanarEntity: return OdString("Non planar entity");
    case eNotApplicable: return OdString("Not applicable");
    case eInvalidInput: return OdString("Invalid input");
    case eOutOfMemory: return OdString("Out of memory");
    case eKeyNotFound: return OdString("Key not found");
    case eDuplicateKey: return OdString("Duplicate key");
    case eInvalidIndex: return OdString("Invalid index");
    case eNullPtr: return OdString("Null pointer");
    case eNotThatKindOfClass: return OdString("Object of class is not that kind of class");
    case eFileNotFound: return OdString("File not found");
    case eFileAccessErr: return OdString("File access error");
    case eCantOpenFile: return OdString("Can't open file");
    case eNoFileName: return OdString("No filename");
    case eInvalidSysvarValue: return OdString("Invalid system variable value");
    case eWrongObjectType: return OdString("Wrong object type");
    case eInvalidContext: return OdString("Invalid context");
    case eUserBreak: return OdString("User break");
    case eNotOpenForWrite: return OdString("Not open for write");
    case eFileWriteError: return OdString("File write error");
    case eNullObjectId: return OdString("Null object id");
    case eWasErased: return OdString("Object was erased");
    case ePermanentlyErased: return OdString("Object was permanently erased");
    case eNotOpenForRead: return OdString("Not open for read");
    case eWasNotErased: return OdString("Object was not erased");
    case eNotInDatabase: return OdString("Object is not in a database");
    case eAlreadyInDb: return OdString("Object is already in a database");
    case eHandleInUse: return OdString("Handle is in use");
    case eInvalidDwgVersion: return OdString("Invalid Dwg file Version");
    case eEndOfFile: return OdString("Unexpected end of file");
    case eUnknownFileType: return OdString("Unknown File Type");
    case eInvalidGroupCode: return OdString("Invalid group code");
    case eInvalidResBuf: return OdString("Invalid ResBuf");
    case eBadDxfSequence: return OdString("Bad Dxf sequence");
    case eDxfReadAborted: return OdString("Dxf read aborted");
    case eInvalidDrawing: return OdString("Invalid Drawing");
    case eDwgNotRecoverable: return OdString("Dwg file not recoverable");
    case eFileOpenCancelled: return OdString("File open cancelled");
    case eDwgFileIsEncrypted: return OdString("Dwg file is encrypted");
    case eDecryptionError: return OdString("HostApp cannot decrypt data");
    case eTxError: return OdString("Tx application error");
    case eIteratorDone: return OdString("Iterator done");
    case eNoActiveTransactions: return OdString("No Active Transactions");
    case eNotRegistered: return OdString("Not registered");
    case eAlreadyRegistered: return OdString("Already registered");
    }
    // OdResult has int as its fixed underlying type, so a value outside the enumerators can arrive
    // here; 7, for example, gives "Error 7".
    return OdString("Error %1").arg(int(code));
}

OdError::OdError(OdResult code) : OdError(code, odrxResultDescription(code)) {}

// The text is converted once and kept in m_what, because what() hands out a bare pointer that must
// stay valid as long as the error does. m_context stays null through its default initializer.
OdError::OdError(OdResult code, const OdString& description)
    : m_code(code), m_description(description), m_what(description.toStdString())
{
}

OdError::OdError(OdResult code, const OdString& description, OdRxObject* context) : OdError(code, description)
{
    // A delegating constructor can't initialize members itself, so the pointer is set in the body.
    // The reference taken here is the one the destructor gives back; a null context is allowed and
    // takes none.
    m_context = context;
    if (m_context)
        m_context->addRef();
}

OdError::OdError(const OdError& other)
    : std::exception(other), m_code(other.m_code), m_description(other.m_description), m_what(other.m_what),
      m_context(other.m_context)
{
    // Each copy holds its own reference, since each copy's destructor releases one. Throwing and
    // catching by value may copy an error.
    if (m_context)
        m_context->addRef();
}

OdError& OdError::operator=(const OdError& other)
{
    // Assigning an error to itself changes nothing, not even the reference count.
    if (this != &other) {
        // The new context is referenced before the old one is released. Both errors may share one
        // object, and releasing first could drop its last reference while it is still needed.
        if (other.m_context)
            other.m_context->addRef();
        if (m_context)
            m_context->release();
        m_code = other.m_code;
        m_description = other.m_description;
        m_what = other.m_what;
        m_context = other.m_context;
    }
    return *this;
}

OdError::~OdError()
{
    // Gives back the one reference this error holds; errors without a context have nothing to
    // release.
    if (m_context)
        m_context->release();
}

OdRxObjectPtr OdError::context() const
{
    return OdRxObjectPtr(m_context);
}

// Either class may be null and is then written as "(null)": from a class named A to a null class,
// the text reads "Object of class A can't be converted to (null)".
OdError_NotThatKindOfClass::OdError_NotThatKindOfClass(const OdRxClass* from, const OdRxClass* to)
    : OdError(eNotThatKindOfClass,
              OdString("Object of class %1 can't be converted to %2")
                  .arg(from ? from->name() : OdString("(null)"), to ? to->name() : OdString("(null)")))
{
}

// The variable's name is kept apart from the text, so a handler can read it with name() instead of
// parsing the description.
OdError_InvalidSysvarValue::OdError_InvalidSysvarValue(const OdString& name)
    : OdError(eInvalidSysvarValue, OdString("Invalid value of system variable %1").arg(name)), m_name(name)
{
}
