/*
 * Answers in place of the running application, so that the C interface can be tried on several
 * documents at once. An IdDrawing ties a document, a drawing and an interface object together.
 * AppServices takes it into its list through Open, then answers requests for documents, host,
 * profile, support files and the command line from its own members. While an AppServices lives it
 * is the installed system services, and its end puts the earlier ones back, so nested ones must
 * end in reverse order. The fixtures hand out plain pointers to their members and must outlive the
 * calls that use them.
 */
#pragma once
// Fixtures of the interface's application-wide cases: several documents
// with ids (one active), services that find support files from a table,
// host services, and a current profile with support folders and a
// settings store in memory.
#include "KrCApiHostSupport.h"
#include "KrCApiTestSupport.h"
#include "KrProfileStubs.h"
#include "KrSettings.h"
#include <QMap>
#include <QVariant>
#include <vector>

namespace KrCApiTest {

// Answers with whatever the case put into its fields. The raw pointers are borrowed: nothing here
// deletes them, and they stay null until a case sets them.
struct IdDocument : ApiDocument
{
    OdInt16 GetDocumentId() const override { return id; }
    CKrUserIO* GetUserIO() const override { return userIO; }
    OdGsView* GetActiveView() const override { return view; }
    CKrDisplayDeviceBase* GetDevice() const override { return device; }
    OdInt16 id = -1;
    CKrUserIO* userIO = nullptr;
    OdGsView* view = nullptr;
    CKrDisplayDeviceBase* device = nullptr;
};

// A drawing of a document with an id.
struct IdDrawing
{
    // The document keeps the address of the member api, so the object must stay where it was
    // built: a copy would share the document, whose api would still point into the first object.
    explicit IdDrawing(OdInt16 id, OdDbDatabasePtr drawing = OdDbDatabasePtr())
    {
        if (drawing.isNull()) {
            OdSmartPtr<ApiDatabase> own = OdRxObjectImpl<ApiDatabase>::createObject();
            own->initialize(OdDb::kEnglish);
            drawing = own;
        }
        database = drawing;
        document->database = database;
        document->api = &api;
        document->id = id;
        // Attached last, when the document already has its drawing, interface object and id to
        // answer with.
        api.SetDocument(document.get());
    }
    std::shared_ptr<IdDocument> document = std::make_shared<IdDocument>();
    OdDbDatabasePtr database;
    CHvtWrapper api;
};

// Documents in order, one of them active; activation is recorded.
struct Documents : CKrDocumentManagerStub
{
    CKrDocument* GetActiveDocument() const override { return active; }
    CKrDocument* ActivateDocument(CKrDocument* d) override
    {
        // Takes d as it comes, even null or a document outside the list. Repeats are kept:
        // activating a, b and a again leaves three entries.
        active = d;
        activations.push_back(d);
        return d;
    }
    int GetDocumentCount() const override { return int(all.size()); }
    CKrDocument* GetDocument(int index) const override
    {
        // A negative index or one past the end gives null; with two documents, 0 and 1 are
        // answered and 2 is not.
        return index >= 0 && index < int(all.size()) ? all[std::size_t(index)].get() : nullptr;
    }
    bool IsOpenDocument(const CKrDocument* d) const override
    {
        // Compares addresses and does not follow d, so the question may be asked about a pointer
        // whose document is already gone.
        for (const auto& document : all)
            if (document.get() == d)
                return true;
        return false;
    }
    // Hands out a share in the ownership held by the list. A document that is active but was not
    // added to the list gives null.
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument* d) const override
    {
        for (const auto& document : all)
            if (document.get() == d)
                return document;
        return nullptr;
    }
    CKrDocument* NewDocument(const CKrString& path, const CKrNewDocumentRequest& request, const OdString&,
                             const CKrString&) override
    {
        // Nothing is created here: the path and kind are noted, and the case gets back what it put
        // into made, null by default. That document is neither added to the list nor made active.
        newRequests.push_back({QString(path), request.kind});
        return made;
    }
    CKrDocument* OpenDocument(const CKrString& path, const OdCodePageId*, const CKrOpenDocumentRequest& request,
                              const OdString&) override
    {
        openRequests.push_back({QString(path), request.openFlags});
        return made;
    }

    std::vector<std::shared_ptr<CKrDocument>> all;
    CKrDocument* active = nullptr;
    CKrDocument* made = nullptr;
    std::vector<CKrDocument*> activations;
    std::vector<std::pair<QString, int>> newRequests;
    std::vector<std::pair<QString, int>> openRequests;
};

// A settings store in memory with typed values: int kind 1, qlonglong 2,
// double 3, QString 4, QByteArray 5.
class MemorySettings : public CKrSettings
{
public:
    QMap<QString, QVariant> values; // "group/key"

    static QString Path(const CKrString& group, const CKrString& key) { return QString(group) + '/' + QString(key); }
    bool ContainsGroup(const CKrString& group) override
    {
        // The slash belongs to the prefix: with "Plot/Scale" stored, the group "Plot" is found and
        // "Plo" is not. A key of a nested group, such as "A/B/key", counts for the group "A" too.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (it.key().startsWith(QString(group) + '/'))
                return true;
        return false;
    }
    bool ContainsKey(const CKrString& group, const CKrString& key) override { return values.contains(Path(group, key)); }
    std::vector<CKrString> GetChildGroups(const CKrString&) override { return {}; }
    std::vector<CKrString> GetChildKeys(const CKrString&) override { return {}; }
    int GetValueType(const CKrString& group, const CKrString& key) override
    {
        // A missing key gives an invalid QVariant and so 0, the same answer as for a stored type
        // without a number, such as a bool.
        const QVariant v = values.value(Path(group, key));
        switch (int(v.type())) {
        case QVariant::Int: return 1;
        case QVariant::LongLong: return 2;
        case QVariant::Double: return 3;
        case QVariant::String: return 4;
        case QVariant::ByteArray: return 5;
        default: return 0;
        }
    }
    OdResBufPtr GetValueAsResBuf(const CKrString& group, const CKrString& key, int kind) override
    {
        const QVariant v = values.value(Path(group, key));
        // The kind asked for decides the record, and the stored value is converted to it: the
        // string "12" asked for as kind 1 gives a long of 12. A missing key gives a record with an
        // empty or zero value; null comes back for an unknown kind.
        switch (kind) {
        case 1: return OdResBuf::newRb(kRtLong, OdInt32(v.toInt()));
        case 2: return OdResBuf::newRb(kRtInt64, OdInt64(v.toLongLong()));
        case 3: return OdResBuf::newRb(kRtReal, v.toDouble());
        case 4: return OdResBuf::newRb(kRtString, OdString(v.toString()));
        case 5: return OdResBuf::newRb(kDxfBinaryChunk, v.toByteArray());
        default: return OdResBufPtr();
        }
    }
    void SetValueFromResBuf(const CKrString& group, const CKrString& key, OdResBufPtr buffer) override
    {
        if (buffer.isNull())
            return;
        // The record's code chooses the stored type, which GetValueType reports later: a kRtReal
        // is kept as a double and answers 3. Codes without a case leave the store as it was.
        const QString path = Path(group, key);
        switch (buffer->restype()) {
        case kRtLong: values[path] = int(buffer->getInt32()); break;
        case kRtReal: values[path] = buffer->getDouble(); break;
        case kRtString: values[path] = QString(buffer->getString()); break;
        case kDxfBinaryChunk: values[path] = buffer->getBinaryChunk(); break;
        default: break;
        }
    }
    void Remove(const CKrString& group, const CKrString& key) override { values.remove(Path(group, key)); }
    bool RemoveGroup(const CKrString&) override { return false; }
    bool IsEmpty() override { return values.isEmpty(); }
    bool ContainsGroupIn(const CKrString&, const CKrString&) override { return false; }
    // There is no file behind the store, so loading and saving succeed without touching the
    // values.
    bool Load() override { return true; }
    bool Save() override { return true; }
    int GetKind() const override { return 0; }
    int GetScope() const override { return 0; }
    CKrString GetPath() const override { return CKrString(); }
    QString GetFileName() const override { return QString(); }
    QVariant GetVariant(const CKrString& group, const CKrString& key) override { return values.value(Path(group, key)); }
    void SetVariant(const CKrString& group, const CKrString& key, const QVariant& value) override
    {
        values.insert(Path(group, key), value);
    }
    void SetIntValue(const CKrString& g, const CKrString& k, int v) override { SetVariant(g, k, v); }
    void SetBoolValue(const CKrString& g, const CKrString& k, bool v) override { SetVariant(g, k, v); }
    // Stored as a number, not as text: 'A' becomes 65 and GetValueType answers 1.
    void SetCharValue(const CKrString& g, const CKrString& k, char v) override { SetVariant(g, k, int(v)); }
    void SetLongValue(const CKrString& g, const CKrString& k, OdInt32 v) override { SetVariant(g, k, int(v)); }
    QString GetStringValue(const CKrString& g, const CKrString& k) override { return GetVariant(g, k).toString(); }
    OdString GetOdStringValue(const CKrString& g, const CKrString& k) override { return OdString(GetStringValue(g, k)); }
    void SetStringValue(const CKrString& g, const CKrString& k, const QString& v) override { SetVariant(g, k, v); }
    void SetOdStringValue(const CKrString& g, const CKrString& k, const OdString& v) override
    {
        SetVariant(g, k, QString(v));
    }
    OdGePoint2d GetPoint2dValue(const CKrString&, const CKrString&) override { return OdGePoint2d(); }
};

struct SupportFiles : CKrSystemFilesStub
{
    KrPathList GetSupportPaths() const override { return paths; }
    void SetSupportPaths(const KrPathList& list) override { paths = list; }
    KrPathList paths;
};

struct Profile : CKrProfileStub
{
    CKrSystemFiles* GetSystemFiles() override { return &files; }
    CKrSettings& GetSettings() override { return settings; }
    SupportFiles files;
    MemorySettings settings;
};

struct Profiles : CKrProfileManagerStub
{
    CKrProfile* GetActiveProfile() const override { return profile; }
    CKrProfile* profile = nullptr;
};

// Services of the application: the documents, host services, the current
// profile, support files found by name from a table, and what is written
// to the command line.
struct AppServices : CKrSystemServicesStub
{
    AppServices()
    {
        // The manager holds a plain pointer, null until set here, so it is filled in before the
        // services are installed and can be asked for a profile.
        profiles.profile = &profile;
        SetKrSystemServices(this);
    }
    ~AppServices() override { SetKrSystemServices(previous); }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrHostAppServices* GetHostAppServices() const override { return const_cast<ApiHost*>(&host); }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    CHvtWrapper* GetHvtWrapper(CKrDocument* document) override
    {
        // Null means the application-wide object. A document answers with its own pointer, which
        // is null if none was attached.
        return document ? document->GetHvtWrapper() : &application;
    }
    // The name must match a key of the table exactly, including case; a name that is not there
    // gives an empty path. The other arguments have no effect.
    CKrString FindFile(const CKrString& name, bool, OdRxObject*, int) override { return found.value(QString(name)); }
    void WriteToCommandLine(const CKrString& text, CKrDocument*) override { written << text; }

    // Makes the drawing's document one of the open documents.
    void Open(IdDrawing& drawing, bool activate = false)
    {
        documents.all.push_back(drawing.document);
        // The first document opened becomes active even without the flag: opening a, b and then c
        // with true makes a, a and c active in turn. The field is set directly, so activations
        // records nothing here.
        if (activate || !documents.active)
            documents.active = drawing.document.get();
    }

    Documents documents;
    ApiHost host;
    Profile profile;
    Profiles profiles;
    CHvtWrapper application;
    QMap<QString, QString> found;
    QStringList written;
    // Read while the members are initialised, before the constructor's body installs this object;
    // read any later it would hold this object itself and the destructor could not restore the
    // earlier services.
    CKrSystemServices* previous = GetKrSystemServices();
};

} // namespace KrCApiTest
