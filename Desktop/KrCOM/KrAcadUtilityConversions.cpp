// The utility's members that convert rather than ask: angle and distance
// texts in the drawing's units, points between coordinate systems, polar
// points, the angle of a line, typed arrays for clients that cannot build
// them and the text of an object's id; and the URL members.
#include "KrAcadUtility.h"
#include "KrAutomationConversions.h"
#include "KrComApiFrame.h"
#include "KrComVariant.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrString.h"
#include "KrUnitsFormatter.h"
#include "OdDbDatabase.h"
#include "OdOxInterfaces.h"
#include <cstdint>
#include "KrNetworkAccess.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <cstring>

namespace acad_utility_conversions {

// The result each formatter call below is compared with; a different result makes the member
// answer E_INVALIDARG.
constexpr int kFormatterOk = 5100;

// The drawing's units formatter; one with the defaults for a database that
// is not the program's.
class Formatter
{
public:
    // The document must not be null; the members test m_document before they build a Formatter. A
    // null database is fine: the cast of a null pointer gives null and the defaults are used.
    explicit Formatter(CKrDocument* document)
    {
        const OdDbDatabasePtr database = document->GetDatabase();
        if (const auto* drawing = dynamic_cast<const CKrDatabase*>(database.get()))
            m_formatter = drawing->GetUnitsFormatter();
        if (!m_formatter)
            m_formatter = &m_defaults;
    }
    const CKrUnitsFormatter* operator->() const { return m_formatter; }

private:
    CKrUnitsFormatter m_defaults;
    // Borrowed, not owned. It may point at m_defaults of this same object, so a copy would still
    // point into the original. The members therefore use a Formatter as a temporary within one
    // expression.
    const CKrUnitsFormatter* m_formatter = nullptr;
};

// The array a VARIANT holds, directly or by reference (null for none).
SAFEARRAY* arrayOf(const VARIANT& value)
{
    // A VARIANT that refers to another VARIANT is followed until one is reached that holds the
    // array itself or a reference to it.
    if (value.vt == (VT_BYREF | VT_VARIANT))
        return value.pvarVal ? arrayOf(*value.pvarVal) : nullptr;
    if ((value.vt & VT_ARRAY) == 0)
        return nullptr;
    // In both forms the array stays the property of the VARIANT, so callers may read it but must
    // not destroy it.
    if (value.vt & VT_BYREF)
        return value.pparray ? *value.pparray : nullptr;
    return value.parray;
}

// Bytes per element for the numeric types CreateTypedArray can build. The 0 for other types is
// what makes it refuse them as a target.
std::size_t elementSize(VARTYPE type)
{
    switch (type) {
    case VT_I2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_R4:
        return 4;
    case VT_R8:
        return 8;
    default:
        return 0;
    }
}

// A plain number of the element type read from raw array data as a
// VARIANT (VT_EMPTY for another type).
VARIANT plainNumber(VARTYPE type, const char* data)
{
    VARIANT value;
    VariantInit(&value);
    switch (type) {
    case VT_I2:
        std::memcpy(&value.iVal, data, sizeof value.iVal);
        break;
    case VT_BOOL:
        std::memcpy(&value.boolVal, data, sizeof value.boolVal);
        break;
    case VT_I4:
        std::memcpy(&value.lVal, data, sizeof value.lVal);
        break;
    case VT_R4:
        std::memcpy(&value.fltVal, data, sizeof value.fltVal);
        break;
    case VT_R8:
        std::memcpy(&value.dblVal, data, sizeof value.dblVal);
        break;
    default:
        return value;
    }
    // The type is set last, so an unlisted type leaves through the default branch as VT_EMPTY.
    // These types own no memory, so the result needs no VariantClear.
    value.vt = type;
    return value;
}

// The array's data accessed for the scope.
class Access
{
public:
    // Locks the array; the lock is given back in the destructor, and only if it was obtained.
    // Callers must test hr() before they use data(). A copy of this object would unlock the array
    // twice.
    explicit Access(SAFEARRAY* array) : m_array(array) { m_hr = SafeArrayAccessData(array, &m_data); }
    ~Access()
    {
        if (SUCCEEDED(m_hr))
            SafeArrayUnaccessData(m_array);
    }
    HRESULT hr() const { return m_hr; }
    char* data() const { return static_cast<char*>(m_data); }

private:
    SAFEARRAY* m_array;
    void* m_data = nullptr;
    HRESULT m_hr = E_FAIL;
};

// The angle from the X axis to the vector, counter-clockwise about Z
// (0 up to 2 pi): the angle between the two directions, taken the other
// way round when the vector points below the X axis.
double angleFromXAxis(const OdGeVector3d& v)
{
    // The Z part counts in the length, so this is the angle in space and not that of the
    // projection: (1, 0, 1) gives acos(1 / 1.414), about 0.785, although its projection lies on
    // the X axis.
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Two equal points give a zero vector, which has no direction. Answering 0 here also avoids
    // the division by zero below.
    if (length <= 0)
        return 0;
    // Rounding can push the quotient slightly beyond 1 or -1, where acos gives NaN; the clamp
    // prevents that.
    const double angle = std::acos(std::max(-1.0, std::min(1.0, v.x / length)));
    return v.y < 0 ? 2 * M_PI - angle : angle;
}
} // namespace acad_utility_conversions

using namespace acad_utility_conversions;

HRESULT CKrAcadUtility::AngleToReal(BSTR angle, LONG unit, double* value)
{
    return KR_COM_API_CALL("AngleToReal", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!value)
            return E_INVALIDARG;
        // A text the formatter cannot read is refused, the value untouched.
        double read = *value;
        // The unit goes to the formatter as given, and the formatter's result alone decides
        // between S_OK and E_INVALIDARG.
        if (Formatter(m_document)->StringToAngle(OdString(KrQStringFromBstr(angle)), int(unit), read, nullptr,
                                                 false) != kFormatterOk)
            return E_INVALIDARG;
        *value = read;
        return S_OK;
    });
}

HRESULT CKrAcadUtility::AngleToString(double angle, LONG unit, LONG precision, BSTR* text)
{
    return KR_COM_API_CALL("AngleToString", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!text)
            return E_INVALIDARG;
        OdString out;
        // The text is built in a local string and turned into a BSTR only on success, so a refused
        // unit or precision leaves the caller's pointer as it was. By COM convention the caller
        // frees the BSTR.
        if (Formatter(m_document)->AngleToString(out, angle, int(unit), int(precision), -1, false) != kFormatterOk)
            return E_INVALIDARG;
        *text = KrBstrFromQString(out);
        return S_OK;
    });
}

HRESULT CKrAcadUtility::DistanceToReal(BSTR distance, LONG, double* value)
{
    return KR_COM_API_CALL("DistanceToReal", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!value)
            return E_INVALIDARG;
        double read = *value;
        // As in AngleToReal, the number is read into a local, so a text that cannot be read does
        // not change the caller's value.
        if (Formatter(m_document)->StringToReal(OdString(KrQStringFromBstr(distance)), read, false, true) !=
            kFormatterOk)
            return E_INVALIDARG;
        *value = read;
        return S_OK;
    });
}

HRESULT CKrAcadUtility::RealToString(double value, LONG unit, LONG precision, BSTR* text)
{
    return KR_COM_API_CALL("RealToString", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!text)
            return E_INVALIDARG;
        OdString out;
        // Same pattern as AngleToString: no BSTR is allocated unless the formatter succeeds.
        if (Formatter(m_document)->RealToString(out, value, int(unit), int(precision), -1) != kFormatterOk)
            return E_INVALIDARG;
        *text = KrBstrFromQString(out);
        return S_OK;
    });
}

HRESULT CKrAcadUtility::TranslateCoordinates(VARIANT point, LONG from, LONG to, LONG displacement, VARIANT normal,
                                             VARIANT* result)
{
    return KR_COM_API_CALL("TranslateCoordinates", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!result)
            return E_INVALIDARG;
        // With equal systems the argument is copied as it stands, without a check that it holds a
        // point. VariantCopy clears its destination first, so the result must come in as an
        // initialised VARIANT.
        if (from == to)
            return VariantCopy(result, &point);
        // The systems of this utility's own drawing.
        OdDbDatabase* database = m_document->GetDatabase().get();
        if (!database)
            return E_FAIL;
        // The conversion goes through world coordinates: out of the source system first, then into
        // the target by the inverse of its matrix. The one normal serves both systems.
        const OdGeMatrix3d toWorld = GetCoordinateSystemMatrix(int(from), normal, database);
        const OdGeMatrix3d fromWorld = GetCoordinateSystemMatrix(int(to), normal, database).inverse();
        // The right-hand factor acts first, so the order matters: swapped, the point would enter
        // the target system before it had left the source system.
        const OdGeMatrix3d matrix = fromWorld * toWorld;
        OdGePoint3d value;
        // A displacement is multiplied as a vector, which ignores the matrix's translation. If the
        // source origin is at (10, 0, 0) with world axes and the target is world, (1, 2, 0)
        // becomes (11, 2, 0) as a point but stays (1, 2, 0) as a displacement.
        if (displacement != 0) {
            const HRESULT hr = SafeArrayToPoint3d(point, value);
            if (FAILED(hr))
                return hr;
            const OdGeVector3d moved = matrix * OdGeVector3d(value.x, value.y, value.z);
            value = OdGePoint3d(moved.x, moved.y, moved.z);
        } else {
            const HRESULT hr = VariantToPoint3d(point, value);
            if (FAILED(hr))
                return hr;
            value = matrix * value;
        }
        // VariantInit does not free earlier contents, so the caller should pass an empty VARIANT.
        VariantInit(result);
        return Point3dToVariant(value, *result);
    });
}

// Only the direction from start to end counts. From (1, 1, 0) to (1, 0, 0) the vector is (0, -1,
// 0): acos gives pi/2, and as y is negative the answer is 2 pi - pi/2, or 3 pi/2. Equal points
// give 0.
HRESULT CKrAcadUtility::AngleFromXAxis(VARIANT startPoint, VARIANT endPoint, double* angle)
{
    return KR_COM_API_CALL("AngleFromXAxis", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!angle)
            return E_INVALIDARG;
        OdGePoint3d start, end;
        // The end point is read only if the start point could be; the caller gets the first
        // failure.
        HRESULT hr = VariantToPoint3d(startPoint, start);
        if (SUCCEEDED(hr))
            hr = VariantToPoint3d(endPoint, end);
        if (FAILED(hr))
            return hr;
        *angle = angleFromXAxis(OdGeVector3d(end.x - start.x, end.y - start.y, end.z - start.z));
        return S_OK;
    });
}

HRESULT CKrAcadUtility::PolarPoint(VARIANT point, double angle, double distance, VARIANT* result)
{
    return KR_COM_API_CALL("PolarPoint", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!result)
            return E_INVALIDARG;
        OdGePoint3d base;
        const HRESULT hr = VariantToPoint3d(point, base);
        if (FAILED(hr))
            return hr;
        VariantInit(result);
        // The angle is in radians and the point keeps its Z. From (1, 2, 5) with angle pi/2 and
        // distance 3 the result is (1, 5, 5); a negative distance goes the opposite way.
        return Point3dToVariant(
            OdGePoint3d(base.x + std::cos(angle) * distance, base.y + std::sin(angle) * distance, base.z), *result);
    });
}

HRESULT CKrAcadUtility::CreateTypedArray(VARIANT* array, LONG type, VARIANT arguments)
{
    return KR_COM_API_CALL("CreateTypedArray", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        // Borrowed from the argument: it is read here and must not be destroyed.
        SAFEARRAY* in = arrayOf(arguments);
        if (!array || !in)
            return E_INVALIDARG;
        // The count in 64 bits: no bound overflows it. A result of more
        // elements than a safe array holds cannot be made (E_FAIL below).
        qint64 elements = 1;
        // Safe array dimensions are numbered from 1. The sizes are multiplied because the result
        // is one flat vector: bounds 1 to 3 and 0 to 1 give 3 * 2 = 6 elements, taken in memory
        // order.
        for (UINT dim = 1; dim <= SafeArrayGetDim(in); ++dim) {
            LONG low = 0, high = 0;
            HRESULT hr = SafeArrayGetLBound(in, dim, &low);
            if (SUCCEEDED(hr))
                hr = SafeArrayGetUBound(in, dim, &high);
            if (FAILED(hr))
                return hr;
            // A dimension whose upper bound lies below the lower, such as 0 to -1, counts as 0 and
            // makes the whole result empty.
            elements *= std::max<qint64>(0, qint64(high) - low + 1);
            elements = std::min<qint64>(elements, qint64(UINT32_MAX));
        }
        const ULONG count = ULONG(elements);
        const VARTYPE target = VARTYPE(type);
        const std::size_t size = elementSize(target);
        // The second test catches numbers that lose bits in the 16-bit VARTYPE: 65541 would shrink
        // to 5, which is VT_R8, and pass as a valid type.
        if (size == 0 || type != LONG(target))
            return E_INVALIDARG;
        // From here on this function owns the new vector until it is handed to the caller's
        // VARIANT, so a failure on the way has to destroy it.
        SAFEARRAY* out = SafeArrayCreateVector(target, 0, count);
        if (!out)
            return E_FAIL;
        VARTYPE source = VT_EMPTY;
        HRESULT hr = SafeArrayGetVartype(in, &source);
        if (SUCCEEDED(hr)) {
            // Both arrays stay locked only within this block. The locks must be gone before
            // SafeArrayDestroy below, which refuses a locked array.
            const Access from(in);
            const Access to(out);
            hr = FAILED(from.hr()) ? from.hr() : to.hr();
            // Equal types need no conversion, so the elements are copied in one block.
            if (SUCCEEDED(hr) && source == target) {
                std::memcpy(to.data(), from.data(), count * size);
            } else if (SUCCEEDED(hr)) {
                const std::size_t sourceSize = source == VT_VARIANT ? sizeof(VARIANT) : elementSize(source);
                for (ULONG i = 0; i < count && SUCCEEDED(hr) && sourceSize; ++i) {
                    VARIANT converted;
                    VariantInit(&converted);
                    // Declared outside the branch because element may point to it until the
                    // conversion is done.
                    VARIANT plain;
                    const VARIANT* element = nullptr;
                    if (source == VT_VARIANT) {
                        element = reinterpret_cast<const VARIANT*>(from.data()) + i;
                    } else {
                        plain = plainNumber(source, from.data() + i * sourceSize);
                        element = &plain;
                    }
                    // Converting into a separate VARIANT leaves the caller's element unchanged.
                    // The first element that cannot be converted ends the loop, and the whole call
                    // fails with its error.
                    hr = VariantChangeType(&converted, element, 0, target);
                    // The numeric members of a VARIANT share one address, so iVal serves as the
                    // start of the value for each target type; size picks the right number of
                    // bytes.
                    if (SUCCEEDED(hr))
                        std::memcpy(to.data() + i * size, &converted.iVal, size);
                    VariantClear(&converted);
                }
            }
        }
        if (FAILED(hr)) {
            SafeArrayDestroy(out);
            return hr;
        }
        // The caller's VARIANT is cleared only once the result is complete: a failure leaves it as
        // it was, and input that refers to this same VARIANT has been read by then. It must come
        // in initialised.
        VariantClear(array);
        array->vt = VARTYPE(VT_ARRAY | target);
        array->parray = out;
        return S_OK;
    });
}

HRESULT CKrAcadUtility::GetObjectIdString(IDispatch* object, VARIANT_BOOL hex, BSTR* id)
{
    return KR_COM_API_CALL("GetObjectIdString", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!object)
            return E_INVALIDARG;
        CComPtr<IAcadObject> drawingObject;
        // An object without IAcadObject is not treated as an error: the answer is S_OK and id is
        // left untouched.
        if (FAILED(object->QueryInterface(IAcadObject::iid(), reinterpret_cast<void**>(&drawingObject))) ||
            !drawingObject)
            return S_OK;
        LONG_PTR value = 0;
        const HRESULT hr = drawingObject->get_ObjectID(&value);
        if (FAILED(hr))
            return hr;
        // The id is shown as an unsigned number, so a value with the top bit set does not appear
        // with a minus sign.
        const quint64 number = quint64(value);
        // Only VARIANT_TRUE itself (-1) selects hexadecimal; a plain 1 gives decimal. toUpper
        // covers the prefix as well, so 255 becomes "0XFF", or "255" in decimal.
        const QString text = hex == VARIANT_TRUE
                                 ? QStringLiteral("0x%1").arg(QString::number(number, 16)).toUpper()
                                 : QString::number(number);
        if (id)
            *id = KrBstrFromQString(text);
        return S_OK;
    });
}

// --- URLs ----------------------------------------------------------------------------------

HRESULT CKrAcadUtility::IsURL(BSTR url, VARIANT_BOOL* isUrl)
{
    return KR_COM_API_CALL("IsURL", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!isUrl)
            return E_INVALIDARG;
        // Judges the text alone; nothing is contacted. A path such as C:/a.dwg parses with the
        // scheme "c", which is not in the list, and a text without a scheme fails as well.
        const QUrl parsed(KrQStringFromBstr(url), QUrl::TolerantMode);
        bool known = false;
        for (const char* scheme : {"FTP", "HTTP", "HTTPS", "FILE"})
            known = known || parsed.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
        *isUrl = known && parsed.isValid() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

namespace acad_utility_conversions {

// Bounds the whole transfer, 20 seconds from the request to the last byte, not the pause between
// packets.
constexpr int kDownloadLimitMs = 20000;
// 2 to the power of 30, that is 1073741824 bytes. The test is "greater than", so a body of exactly
// this size still passes.
constexpr qint64 kDownloadCap = qint64(1) << 30; // bytes

// The downloads of this process: URL text (exact) to local path.
QMap<QString, QString>& remoteFiles()
{
    // Returned by reference, so what GetRemoteFile inserts or removes lasts until the process
    // ends. An entry can outlive its file, which is why the reader checks that the file exists.
    static QMap<QString, QString> cache;
    return cache;
}

// This session's private folder (mode 0700) in the current profile's
// temporary folder (the user's when the profile names none), made once.
QString sessionFolder()
{
    // Kept between calls, but made anew if the folder has been deleted in the meantime.
    static QString folder;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    QString base;
    try {
        if (CKrSystemServices* services = GetKrSystemServices())
            if (CKrProfile* profile = services->GetProfileManager().GetCurrentProfile())
                if (CKrSystemFiles* files = profile->GetSystemFiles())
                    base = files->GetTempPath();
    } catch (const OdError&) {
        base.clear(); // no profiles: the user's temporary folder
    }
    // One fallback for several cases: no services, no profile, no path in the profile, or a path
    // that is not a folder.
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::tempPath();
    QTemporaryDir made(QDir(base).filePath(QStringLiteral("velmc-remote-XXXXXX")));
    // The static is left alone on failure, so the next call tries again.
    if (!made.isValid())
        return QString();
    // Without this the folder would be deleted when the local object goes out of scope, before a
    // download could be stored in it.
    made.setAutoRemove(false);
    QFile::setPermissions(made.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    folder = made.path();
    return folder;
}

// The file name a download is stored under: the last segment of the
// reply's URL without its query; "", "." and ".." are refused (empty).
QString remoteFileName(const QUrl& url)
{
    QString name = QFileInfo(url.toString()).fileName();
    // "plan.dwg?v=2" is cut at index 8 and leaves "plan.dwg". A URL that ends in a slash has an
    // empty last segment, which GetRemoteFile refuses.
    const int query = name.indexOf(QLatin1Char('?'));
    if (query >= 0)
        name.truncate(query);
    // These would name a folder and not a file within the download's own folder.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

// Downloads the URL with the program's network access (its proxy), at most
// kDownloadLimitMs, always from the server; the body of a 2xx reply, else
// false.
bool download(const QString& url, QByteArray& body, QUrl& replyUrl)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrQtNetworkAccess* access = services ? services->GetNetworkAccess() : nullptr;
    QNetworkAccessManager* manager = access ? access->GetQtNetworkAccessManager() : nullptr;
    if (!manager)
        return false;
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setRawHeader("User-Agent", CKrUtils::GetUserAgent());
    // Redirects are not followed: a 3xx reply finishes with its own status and then fails the 2xx
    // test below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Every download asks the server: the manager's disk cache would
    // otherwise answer with a copy the server has changed since.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = manager->get(request);
    // The local loop makes the asynchronous request look synchronous. Other events of this thread
    // still run meanwhile, so code called from here must expect re-entry; GetRemoteFile keeps no
    // iterator into its map across this call.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // Aborting also makes the reply emit finished, so a timeout or an oversized body ends the loop
    // by the same route as a normal end.
    QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kDownloadCap)
            reply->abort();
    });
    limit.start(kDownloadLimitMs);
    // A reply that has already finished does not emit the signal again, and the loop would then
    // never quit.
    if (!reply->isFinished())
        loop.exec();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without an HTTP status is refused too, even if the transfer itself reported no
    // error.
    const bool ok = reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() >= 200 &&
                    status.toInt() < 300;
    if (ok) {
        // The outputs are written only on success, and the body has to be read before the reply is
        // released.
        body = reply->readAll();
        replyUrl = reply->request().url();
    }
    // Deleted later by the event loop, since events for the reply may still be pending.
    reply->deleteLater();
    return ok;
}
} // namespace acad_utility_conversions

// Downloads go to a file of their own in this session's private folder:
// another URL with the same file name, or the same URL downloaded again,
// never overwrites an earlier file; only 2xx replies are stored.
HRESULT CKrAcadUtility::GetRemoteFile(BSTR url, BSTR* localFile, VARIANT_BOOL ignoreCache)
{
    return KR_COM_API_CALL("GetRemoteFile", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!localFile || !url)
            return E_INVALIDARG;
        const QString text = KrQStringFromBstr(url);
        QMap<QString, QString>& cache = remoteFiles();
        // A nonzero ignoreCache skips only the lookup; the new download still replaces the entry
        // afterwards. If that download fails, the earlier entry stays.
        if (ignoreCache == 0) {
            const auto found = cache.constFind(text);
            // An entry whose file has been deleted counts as missing: it is removed and the URL is
            // fetched again.
            if (found != cache.constEnd() && QFileInfo::exists(found.value())) {
                *localFile = KrBstrFromQString(found.value());
                return S_OK;
            }
            cache.remove(text);
        }
        QByteArray body;
        QUrl replyUrl;
        if (!download(text, body, replyUrl))
            return E_FAIL;
        const QString name = remoteFileName(replyUrl);
        const QString session = sessionFolder();
        if (name.isEmpty() || session.isEmpty())
            return E_FAIL;
        // A fresh sub-folder per download keeps the server's name.
        QTemporaryDir own(QDir(session).filePath(QStringLiteral("XXXXXX")));
        if (!own.isValid())
            return E_FAIL;
        // The sub-folder must outlive this call, because the caller receives a path inside it.
        own.setAutoRemove(false);
        const QString path = QDir(own.path()).filePath(name);
        QFile file(path);
        // NewOnly refuses to open an existing file. A short write, for instance on a full disk,
        // counts as a failure, so no partial file is handed out.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(body) != body.size()) {
            // The file goes first because rmdir removes only an empty folder.
            file.remove();
            QDir().rmdir(own.path());
            return E_FAIL;
        }
        // Closing flushes buffered data, so the file is complete on disk before its path is given
        // out.
        file.close();
        // Recorded only after the file has been written, so a failed download never enters the
        // map. An existing entry for the same text is replaced, while its old file stays where it
        // is.
        cache.insert(text, QDir::toNativeSeparators(path));
        *localFile = KrBstrFromQString(QDir::toNativeSeparators(path));
        return S_OK;
    });
}

HRESULT CKrAcadUtility::PutRemoteFile(BSTR, BSTR)
{
    // As for the two members below, E_NOTIMPL is the answer only with a document; without one,
    // E_FAIL comes first as in the other members. The arguments are not looked at and the outputs
    // stay untouched.
    return KR_COM_API_CALL("PutRemoteFile", [this]() -> HRESULT { return m_document ? E_NOTIMPL : E_FAIL; });
}

HRESULT CKrAcadUtility::IsRemoteFile(BSTR, BSTR*, VARIANT_BOOL*)
{
    return KR_COM_API_CALL("IsRemoteFile", [this]() -> HRESULT { return m_document ? E_NOTIMPL : E_FAIL; });
}

HRESULT CKrAcadUtility::LaunchBrowserDialog(BSTR*, BSTR, BSTR, BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL*)
{
    return KR_COM_API_CALL("LaunchBrowserDialog", [this]() -> HRESULT { return m_document ? E_NOTIMPL : E_FAIL; });
}
