#include "KrHostAppServicesImpl.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrThreadUtils.h"
#include "OdEditor.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
bool sameValue(const OdResBuf& a, const OdResBuf& b)
{
    return a.restype() == b.restype() && a.value() == b.value();
}

bool emptyOrFolder(const OdResBuf& v)
{
    const OdString path = v.getString();
    return path.isEmpty() || QFileInfo(path).isDir();
}

OdResBufPtr shortRb(int v) { return OdResBuf::newRb(kRtShort, OdInt16(v)); }
OdResBufPtr longRb(int v) { return OdResBuf::newRb(kRtLong, OdInt32(v)); }
OdResBufPtr textRb(const QString& v) { return OdResBuf::newRb(kRtString, OdString(v)); }

CKrHostAppServicesImpl::Check range(int low, int high)
{
    return [low, high](const OdResBuf& v) {
        const OdInt64 n = v.getInt64();
        return n >= low && n <= high;
    };
}
} // namespace

CKrHostAppServicesImpl::CKrHostAppServicesImpl()
{
    const QString documents = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    Define("LANGUAGE", longRb(0), [](const OdResBuf& v) { return v.getInt32() >= 0; });
    Define("WSCURRENT", textRb(QString()));
    Define("DEBUGMODE", longRb(0));
    Define("DEVOPTIONS", longRb(0));
    Define("DISPLAYOPTIONS", longRb(0));
    Define("RENDERENGINE", shortRb(0), range(0, 2));
    Define("SELECTIONEFFECT", shortRb(1), range(0, 1));
    Define("PRESELECTIONEFFECT", shortRb(1), range(0, 1));
    Define("SECURELOAD", shortRb(1), range(0, 2));
    Define("TRUSTEDPATHS", textRb(QString()));
    Define("SECUREREMOTEACCESS", shortRb(1), range(0, 1));
    Define("LEGACYCODESEARCH", longRb(0));
    Define("REMEMBERFOLDERS", shortRb(1), range(0, 1));
    for (const char* folder : {"LASTOPENFOLDER", "LASTATTACHFOLDER", "LASTINSERTFOLDER", "LASTSHAPEFOLDER",
                               "LASTSCRIPTFOLDER", "LASTLISPFOLDER", "LASTPUBLISHFOLDER", "SAVENAME"})
        Define(folder, textRb(QString()));
    Define("OPENFILTERINDEX", longRb(0));
    Define("FILETABSTATE", shortRb(1), range(0, 1));
    Define("HPASSOC", longRb(1), range(0, 1));
    Define("HPSEPARATE", shortRb(0), range(0, 1));
    Define("OSMODE", shortRb(4133), range(0, 32767));
    Define("DYNASNAP", shortRb(0), range(0, 0x7FFF));
    Define("DYNMODE", shortRb(3), range(-3, 3));
    Define("TEMPOVERRIDES", shortRb(1), range(0, 1));
    Define("OPENGLTEXTURESIZEMAX", longRb(0));
    Define("VerticalApplicationsMode", longRb(0));
    Define("SAVEFILEPATH", textRb(QString()), emptyOrFolder);
    Define("LOGFILEPATH", textRb(QString()), emptyOrFolder);
    Define("XLOADPATH", textRb(QString()));
    Define("MYDOCUMENTSPREFIX", textRb(documents));
    Define("FCTEMPLATE", textRb(QString()));
    Define("AUTONEW", shortRb(0), range(0, 1));
    Define("LOCKUI", longRb(0), range(0, 15));
    Define("TABMODE", shortRb(0), range(0, 1));
    Define("ACTPATH", textRb(QString()));
    Define("DEBUGMODE2", longRb(0));
    Define("TOUCHSCREENMODE", longRb(0));
}

void CKrHostAppServicesImpl::Define(const char* name, const OdResBufPtr& defaultValue, Check check)
{
    m_variables.insert(QString::fromLatin1(name).toUpper(), Variable{defaultValue, std::move(check)});
}

int CKrHostAppServicesImpl::VariableKind(const char* name) const
{
    auto it = m_variables.constFind(QString::fromLatin1(name).toUpper());
    return it == m_variables.cend() ? kRtNone : it->value->restype();
}

bool CKrHostAppServicesImpl::HasVariable(const OdString& name) const
{
    return m_variables.contains(name.toUpper());
}

OdResBufPtr CKrHostAppServicesImpl::GetVariable(const OdString& name) const
{
    auto it = m_variables.constFind(name.toUpper());
    if (it == m_variables.cend())
        throw OdError(eKeyNotFound, OdString("Unknown system variable %1").arg(name));
    return it->value->copyChain();
}

QStringList CKrHostAppServicesImpl::VariableNames() const
{
    return m_variables.keys();
}

void CKrHostAppServicesImpl::SetVariable(const OdString& nameIn, const OdResBufPtr& valueIn)
{
    const OdString name = nameIn.toUpper();
    auto it = m_variables.find(name);
    if (it == m_variables.end())
        throw OdError(eKeyNotFound, OdString("Unknown system variable %1").arg(nameIn));
    if (!valueIn)
        throw OdError_InvalidSysvarValue(name);
    // Numbers are kept in the variable's own kind; other kinds are refused.
    const int kind = it->value->restype();
    OdResBufPtr value = OdResBuf::newRb(kind);
    const OdDxfCode::Type given = OdDxfCode::_getType(valueIn->restype());
    if (kind == kRtString) {
        if (given != OdDxfCode::String)
            throw OdError_InvalidSysvarValue(name);
        value->setString(valueIn->getString());
    } else if (kind == kRtReal) {
        value->setDouble(valueIn->getDouble());
    } else {
        if (given == OdDxfCode::String || given == OdDxfCode::Point || given == OdDxfCode::Unknown)
            throw OdError_InvalidSysvarValue(name);
        const OdInt64 n = valueIn->getInt64();
        if (kind == kRtShort) {
            if (n < -32768 || n > 32767)
                throw OdError_InvalidSysvarValue(name);
            value->setInt16(OdInt16(n));
        } else {
            value->setInt32(OdInt32(n));
        }
    }
    if (it->check && !it->check(*value))
        throw OdError_InvalidSysvarValue(name);
    if (sameValue(*it->value, *value))
        return;
    KrThreadUtils::Task::StaticExecuteInMainThread([&] {
        OdEditorPtr editor = odedEditor();
        if (editor)
            editor->fire_sysVarWillChange(nullptr, name);
        m_variables[name].value = value;
        if (editor)
            editor->fire_sysVarChanged(nullptr, name);
    });
}

OdString CKrHostAppServicesImpl::product()
{
    if (CKrResources* resources = GetKrResources())
        return OdString(resources->appProgramNamePretty());
    return OdDbHostAppServices::product();
}

OdInt16 CKrHostAppServicesImpl::getMtMode() const
{
    return 0;
}
