/*
 * Keeps settings in a memory tree and moves them as a whole to and from an XML file through
 * QSettings. Load fills the tree from the backing store and parses the file a second time to learn
 * whether it was damaged; Save replaces the backing store's content with the tree's. Getters and
 * setters work on the tree alone, most of them through GetVariant and SetVariant. Texts that hold
 * paths are stored with macros and expanded on reading. A backing store that has met an error is
 * thrown away and opened again on the same file.
 */
#include "KrSettingsImpl.h"
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrSettingsXml.h"
#include "KrProfilePaths.h"
#include "KrTimer.h"
#include "KrXmlWarning.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace {
const char* const kSystemLogChannel = "vc-system-logfile";
const char* const kSystemLogFile = "vc_system_logfile.log";

// Written once inside call_once and only read after it; RegisterXmlSettingsFormat is the way to
// get it.
QSettings::Format g_xmlFormat = QSettings::InvalidFormat;

void systemLog(const char* function, const QString& message)
{
    KR_LOG(kSystemLogChannel, kSystemLogFile, function, 0, 0, message);
}
} // namespace

QSettings::Format RegisterXmlSettingsFormat()
{
    static std::once_flag once;
    // Each registerFormat call would add another format, and Qt has room for only a few, so later
    // calls answer the stored id. call_once also makes threads that arrive together wait for the
    // first.
    std::call_once(once, [] {
        g_xmlFormat = QSettings::registerFormat(QStringLiteral("xml"), &CKrSettingsImpl::ReadXmlFile,
                                                &CKrSettingsImpl::WriteXmlFile, Qt::CaseInsensitive);
    });
    return g_xmlFormat;
}

bool CKrSettingsImpl::ReadXmlFile(QIODevice& device, QSettings::SettingsMap& map)
{
    // A named local, so it lives until the parse has returned.
    CKrIncrementalTimerHelper timer(CKrString("CKrSettingsImpl::ReadXmlFile"));
    // A broken file still gives what came before the break.
    return KrParseSettingsXml(device, &map);
}

bool CKrSettingsImpl::WriteXmlFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    CKrIncrementalTimerHelper timer(CKrString("CKrSettingsImpl::WriteXmlFile"));
    return KrWriteSettingsXml(device, map, GetXMLWarningComment());
}

// ---------------------------------------------------------------------------

CKrSettingsImpl::CKrSettingsImpl(int scope, const CKrString& path, int kind)
    : m_scope(scope), m_path(path), m_kind(kind), m_tree(std::make_unique<CKrSettingsTree>())
{
    QString file = path;
    // An existing file wins over a profile of the same name. When neither is found the path is
    // kept as given, and a later Save can create the file there.
    if (!QFileInfo::exists(file)) {
        const QString profileFile = GetProfileSettingsPath(scope, path, kind);
        if (!profileFile.isEmpty())
            file = profileFile;
    }
    m_settings = std::make_unique<QSettings>(file, RegisterXmlSettingsFormat());
}

CKrSettingsImpl::~CKrSettingsImpl()
{
    // Setter changes that were not saved are lost here, as they are only in the tree and nothing
    // copies them to the backing store.
    m_settings.reset();
    m_tree.reset();
}

// The file really used, which differs from GetPath when the path was resolved as a profile name.
QString CKrSettingsImpl::GetFileName() const { return m_settings->fileName(); }

void CKrSettingsImpl::openBackingStore()
{
    // The name is taken before the reset, since it comes from the object being dropped. Resetting
    // first also means that the old and the new QSettings never exist together.
    const QString file = m_settings->fileName();
    m_settings.reset();
    m_settings = std::make_unique<QSettings>(file, RegisterXmlSettingsFormat());
}

// Replaces the tree's content, so changes not yet saved are discarded. False means the file was
// damaged, even if part of it was recovered and is now in the tree. A file that does not exist is
// not damage, so a new store loads with success.
bool CKrSettingsImpl::Load()
{
    const QString file = m_settings->fileName();
    m_settings->sync();

    // The backing store reads what it can; find out whether that was all.
    bool damaged = false, partial = false;
    QString reason;
    QFile f(file);
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        KrSettingsXmlDiagnosis diagnosis;
        // Parsed with no map: only the diagnosis is wanted, as the values come from the backing
        // store below.
        KrParseSettingsXml(f, nullptr, &diagnosis);
        damaged = diagnosis.damaged;
        partial = diagnosis.rootFound;
        reason = diagnosis.reason;
        // Closed before keepDamagedFile, because an open file cannot be renamed on Windows.
        f.close();
    }

    const QStringList keys = m_settings->allKeys();
    m_tree->Clear();
    for (const QString& key : keys)
        m_tree->SetValue(key, m_settings->value(key));

    // Must come after the tree is filled: keepDamagedFile replaces the backing store and may save
    // the tree as the new file.
    if (damaged)
        keepDamagedFile(reason, partial);
    return !damaged;
}

void CKrSettingsImpl::keepDamagedFile(const QString& reason, bool partial)
{
    const QString file = m_settings->fileName();
    const QString copy = file + QLatin1String(".damaged");
    // Neither rename nor copy overwrites an existing file, so an earlier copy has to go first.
    // Only the latest damaged file is kept.
    QFile::remove(copy);
    // The copy is tried only when the rename fails; in that case the damaged file also stays in
    // its place.
    const bool kept = QFile::rename(file, copy) || QFile::copy(file, copy);
    const QString what = partial ? QStringLiteral("the settings read before the damage are used")
                                 : QStringLiteral("the settings start empty");
    // This result also guards the save at the end: without a kept copy the tree is not written,
    // since that would overwrite the only damaged original.
    if (kept)
        systemLog("CKrSettingsImpl::Load",
                  QStringLiteral("Settings file \"%1\" is damaged: %2; it is kept as \"%3\" and %4")
                      .arg(QDir::toNativeSeparators(file), reason, QDir::toNativeSeparators(copy), what));
    else
        systemLog("CKrSettingsImpl::Load",
                  QStringLiteral("Settings file \"%1\" is damaged: %2; it could not be kept as \"%3\" and %4")
                      .arg(QDir::toNativeSeparators(file), reason, QDir::toNativeSeparators(copy), what));
    // A fresh backing store: it forgets the damaged content and its read error.
    openBackingStore();
    // What was read before the damage takes the file's place at once, so
    // that a later load (the profile manager loads a profile again when it
    // becomes the active one) reads it rather than nothing.
    if (partial && kept && !m_tree->IsEmpty() && !Save())
        systemLog("CKrSettingsImpl::Load",
                  QStringLiteral("The settings read before the damage could not be written to \"%1\"")
                      .arg(QDir::toNativeSeparators(file)));
}

bool CKrSettingsImpl::Save()
{
    const auto values = m_tree->AllValues();
    // Clearing first makes the file match the tree exactly; without it, keys removed from the tree
    // would survive in the file.
    m_settings->clear();
    for (const auto& v : values)
        m_settings->setValue(v.first, v.second);
    // setValue alone may leave the values in memory. sync writes them now, so that the status read
    // next tells whether this write worked.
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;

    systemLog("CKrSettingsImpl::Save",
              QStringLiteral("Settings file \"%1\" could not be written; the file on disk is unchanged")
                  .arg(QDir::toNativeSeparators(m_settings->fileName())));
    // The error sticks to the backing store; the next Save starts afresh.
    openBackingStore();
    return false;
}

// ---------------------------------------------------------------------------

bool CKrSettingsImpl::ContainsGroup(const CKrString& path) { return m_tree->ContainsGroup(path); }

// The tree has a current group, so each BeginGroup needs its EndGroup before returning; a group
// left open would shift the paths of later calls. The answer is therefore held in a local first.
// The other group lookups follow the same pattern.
bool CKrSettingsImpl::ContainsKey(const CKrString& group, const CKrString& key)
{
    m_tree->BeginGroup(group);
    const bool found = m_tree->ContainsKey(key);
    m_tree->EndGroup();
    return found;
}

std::vector<CKrString> CKrSettingsImpl::GetChildGroups(const CKrString& group)
{
    m_tree->BeginGroup(group);
    const QStringList names = m_tree->ChildGroups();
    m_tree->EndGroup();
    return std::vector<CKrString>(names.cbegin(), names.cend());
}

std::vector<CKrString> CKrSettingsImpl::GetChildKeys(const CKrString& group)
{
    m_tree->BeginGroup(group);
    const QStringList keys = m_tree->AllKeys();
    m_tree->EndGroup();
    return std::vector<CKrString>(keys.cbegin(), keys.cend());
}

QVariant CKrSettingsImpl::GetVariant(const CKrString& group, const CKrString& key)
{
    m_tree->BeginGroup(group);
    // A missing key gives an invalid QVariant, which callers tell apart from a stored value by its
    // type.
    const QVariant value = m_tree->Value(key, QVariant());
    m_tree->EndGroup();
    return value;
}

void CKrSettingsImpl::SetVariant(const CKrString& group, const CKrString& key, const QVariant& value)
{
    m_tree->BeginGroup(group);
    m_tree->SetValue(key, value);
    m_tree->EndGroup();
}

// The numbers 1 to 5 match the `kind` values that GetValueAsResBuf takes. A missing key answers 0,
// and so does a type without a case here, such as a bool set through SetBoolValue.
int CKrSettingsImpl::GetValueType(const CKrString& group, const CKrString& key)
{
    switch (GetVariant(group, key).userType()) {
    case QMetaType::Int: return 1;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return 2;
    case QMetaType::Double: return 3;
    case QMetaType::QString: return 4;
    case QMetaType::QByteArray: return 5;
    default: return 0;
    }
}

// The stored type decides the result; `kind` only chooses the default when there is no value of a
// known type. A stored text asked for with kind 1 still comes back as a string, while a missing
// key with kind 3 gives the real 0.0.
OdResBufPtr CKrSettingsImpl::GetValueAsResBuf(const CKrString& group, const CKrString& key, int kind)
{
    QVariant v = GetVariant(group, key);
    // A variant may itself be wrapped in a variant; one layer is taken off so that the switch sees
    // the inner type.
    if (v.userType() == QMetaType::QVariant)
        v = v.value<QVariant>();
    switch (v.userType()) {
    case QMetaType::Bool: return OdResBuf::newRb(kDxfBool, v.toBool());
    case QMetaType::Int: return OdResBuf::newRb(kRtLong, OdInt32(v.toInt()));
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return OdResBuf::newRb(kDxfInt64, OdInt64(v.toLongLong()));
    case QMetaType::Double: return OdResBuf::newRb(kRtReal, v.toDouble());
    case QMetaType::QString: {
        QString text = v.toString();
        // Expands a local copy, so the tree keeps the macros.
        ExpandPathMacros(text);
        return OdResBuf::newRb(kRtString, OdString(text));
    }
    case QMetaType::QByteArray: return OdResBuf::newRb(kDxfBinaryChunk, v.toByteArray());
    default: break;
    }
    // An unknown kind gives a kRtNone buffer.
    switch (kind) {
    case 1: return OdResBuf::newRb(kRtLong, OdInt32(0));
    case 2: return OdResBuf::newRb(kDxfInt64, OdInt64(0));
    case 3: return OdResBuf::newRb(kRtReal, 0.0);
    case 4: return OdResBuf::newRb(kRtString, OdString());
    case 5: return OdResBuf::newRb(kDxfBinaryChunk, QByteArray());
    default: return OdResBuf::newRb(kRtNone);
    }
}

void CKrSettingsImpl::SetValueFromResBuf(const CKrString& group, const CKrString& key, OdResBufPtr buffer)
{
    if (!buffer)
        return;
    QVariant value;
    // Many result codes share one data type, so the choice is made on the type and not on the
    // code.
    switch (OdDxfCode::_getType(buffer->restype())) {
    case OdDxfCode::String: {
        QString text = buffer->getString();
        ReplacePathsWithMacros(text);
        value = text;
        break;
    }
    // Bools and the small integers are widened to int, so they lose their original type: a 16-bit
    // 7 is read back as a kRtLong 7, and true as a kRtLong 1.
    case OdDxfCode::Bool: value = int(buffer->getBool()); break;
    case OdDxfCode::Integer8: value = int(buffer->getInt8()); break;
    case OdDxfCode::Integer16: value = int(buffer->getInt16()); break;
    case OdDxfCode::Integer32: value = int(buffer->getInt32()); break;
    case OdDxfCode::Double:
    case OdDxfCode::Angle: value = buffer->getDouble(); break;
    case OdDxfCode::BinaryChunk: value = buffer->getBinaryChunk(); break;
    case OdDxfCode::Integer64: value = qlonglong(buffer->getInt64()); break;
    // An unsupported type leaves the value invalid; nothing is then stored, and a value already
    // under the key stays.
    default: break;
    }
    buffer.release();
    if (value.isValid())
        SetVariant(group, key, value);
}

void CKrSettingsImpl::Remove(const CKrString& group, const CKrString& key)
{
    // The slash is added only between two non-empty parts: "A" and "B" give "A/B", while "A" with
    // an empty key gives "A", the group's own path.
    const QString sep = !group.isEmpty() && !key.isEmpty() ? QStringLiteral("/") : QString();
    m_tree->Remove(group + sep + key);
}

bool CKrSettingsImpl::RemoveGroup(const CKrString& path) { return m_tree->RemoveGroup(path); }

bool CKrSettingsImpl::IsEmpty() { return m_tree->IsEmpty(); }

bool CKrSettingsImpl::ContainsGroupIn(const CKrString& group, const CKrString& name)
{
    // With the group open, the name is looked up relative to it.
    m_tree->BeginGroup(group);
    const bool found = m_tree->ContainsGroup(name);
    m_tree->EndGroup();
    return found;
}

// ---------------------------------------------------------------------------

void CKrSettingsImpl::SetIntValue(const CKrString& group, const CKrString& key, int value)
{
    SetVariant(group, key, QVariant(value));
}

void CKrSettingsImpl::SetBoolValue(const CKrString& group, const CKrString& key, bool value)
{
    // Stored as a real bool, unlike a bool that arrives through SetValueFromResBuf, which becomes
    // an int.
    SetVariant(group, key, QVariant(value));
}

void CKrSettingsImpl::SetCharValue(const CKrString& group, const CKrString& key, char value)
{
    // Whether plain char is signed depends on the platform. Going through signed char stores the
    // byte 0xFF as -1 everywhere.
    SetVariant(group, key, QVariant(int(static_cast<signed char>(value))));
}

void CKrSettingsImpl::SetLongValue(const CKrString& group, const CKrString& key, OdInt32 value)
{
    // The cast fixes the stored type as int, so GetValueType answers 1.
    SetVariant(group, key, QVariant(int(value)));
}

QString CKrSettingsImpl::GetStringValue(const CKrString& group, const CKrString& key)
{
    const QVariant v = GetVariant(group, key);
    QString text;
    if (v.userType() == QMetaType::QString) {
        text = v.toString();
    } else {
        // convert changes the variant in place, hence the copy. An int 5 gives "5"; a missing key
        // or a type that cannot be converted gives an empty text.
        QVariant converted = v;
        if (v.isValid() && converted.convert(QMetaType::QString))
            text = converted.toString();
    }
    ExpandPathMacros(text);
    return text;
}

OdString CKrSettingsImpl::GetOdStringValue(const CKrString& group, const CKrString& key)
{
    return OdString(GetStringValue(group, key));
}

void CKrSettingsImpl::SetStringValue(const CKrString& group, const CKrString& key, const QString& value)
{
    QString text = value;
    // The counterpart of the expansion in GetStringValue: a path stored under one set of folders
    // is read back with the folders valid at that time.
    ReplacePathsWithMacros(text);
    SetVariant(group, key, QVariant(text));
}

void CKrSettingsImpl::SetOdStringValue(const CKrString& group, const CKrString& key, const OdString& value)
{
    // Goes through SetStringValue so that these texts get the path macros too.
    SetStringValue(group, key, value);
}

OdGePoint2d CKrSettingsImpl::GetPoint2dValue(const CKrString& group, const CKrString& key)
{
    // Stands in for the units formatter's point parser: "x,y[,z]".
    const QStringList parts = GetStringValue(group, key).split(QLatin1Char(','));
    OdGePoint2d point;
    bool ok = false;
    // Each coordinate is read on its own, and one that is missing or not a number keeps the
    // point's initial value. "3.5, 7,9" gives x = 3.5 and y = 7 with the third part ignored; "4"
    // sets x only.
    double d = parts.value(0).trimmed().toDouble(&ok);
    if (ok)
        point.x = d;
    d = parts.value(1).trimmed().toDouble(&ok);
    if (ok)
        point.y = d;
    return point;
}

// Callers get the interface only and own the store; they have to call Load themselves to fill it.
std::unique_ptr<CKrSettings> CreateKrSettingsStore(int scope, const CKrString& path, int kind)
{
    return std::make_unique<CKrSettingsImpl>(scope, path, kind);
}

bool KrReadXmlSettingsFile(QIODevice& device, QSettings::SettingsMap& map)
{
    return CKrSettingsImpl::ReadXmlFile(device, map);
}

// Shares the writer that QSettings uses, so the file also carries the warning comment.
bool KrWriteXmlSettingsFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    return CKrSettingsImpl::WriteXmlFile(device, map);
}
