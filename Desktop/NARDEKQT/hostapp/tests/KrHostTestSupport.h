#pragma once
// What the host services' cases share: the drawing kit running, system
// services with one document whose database records undo, an editor
// reactor that logs the variable events, and a host services object.
#include "KrDocumentStub.h"
#include "OdTestUndoMemory.h"
#include "KrHostAppServicesImpl.h"
#include "KrPathMacros.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrVectorizeDeviceBase.h"
#include "OdEditor.h"
#include "OdRxSystemServices.h"
#include "OdStreamBuf.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>
#include <memory>

namespace KrHostTest {

// The font map where the host services read it, "Support/Mtextmap.ini" of
// the user data folder (the runner's private one): holds the given text
// while the object lives (none: no map); what was there before comes back.
class FontMapFile
{
public:
    explicit FontMapFile(const QByteArray& text = QByteArray())
        : m_path(QDir(QString(GetKrUserDataPath(0, true))).filePath(QStringLiteral("Support/Mtextmap.ini")))
    {
        QFile before(m_path);
        m_existed = before.open(QIODevice::ReadOnly);
        if (m_existed)
            m_before = before.readAll();
        before.close();
        QFile::remove(m_path);
        if (!text.isEmpty()) {
            QDir().mkpath(QFileInfo(m_path).path());
            QFile file(m_path);
            if (file.open(QIODevice::WriteOnly))
                file.write(text);
        }
    }
    ~FontMapFile()
    {
        QFile::remove(m_path);
        if (m_existed) {
            QFile file(m_path);
            if (file.open(QIODevice::WriteOnly))
                file.write(m_before);
        }
    }
    FontMapFile(const FontMapFile&) = delete;
    FontMapFile& operator=(const FontMapFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
    bool m_existed = false;
    QByteArray m_before;
};

// The kit for one case: this runner's own, or the one that runs already.
struct Kit
{
    OdStaticRxObject<OdRxSystemServices> services;
    const bool own = !odIsInitialized();
    Kit()
    {
        if (own)
            odInitialize(&services);
    }
    ~Kit()
    {
        if (own)
            odUninitialize();
    }
};

// Logs "will NAME" and "changed NAME", " db" appended when the event
// carries a database.
struct EventLog : OdEditorReactor
{
    QStringList events;
    void sysVarWillChange(OdDbDatabase* db, const OdString& name) override { note(QStringLiteral("will "), db, name); }
    void sysVarChanged(OdDbDatabase* db, const OdString& name) override { note(QStringLiteral("changed "), db, name); }
    void note(const QString& what, OdDbDatabase* db, const OdString& name)
    {
        events << what + name + (db ? QStringLiteral(" db") : QString());
    }
};

using MemoryController = OdTestUndoMemory;

// A drawing database that replays the host variables' records through the
// registered host services, as the program's database does.
struct Drawing : OdDbDatabase
{
    QList<int> skipped; // program records (4096 up) that are no host variable's
    void applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* cls) override
    {
        if (cls == OdDbDatabase::desc()) {
            const OdUInt64 start = filer->tell();
            const OdInt16 id = filer->rdInt16();
            if (id >= 4096) {
                CKrSystemServices* services = GetKrSystemServices();
                CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
                if (!host || !host->ReplayVariableUndo(id, filer))
                    skipped << id;
                return;
            }
            filer->seek(OdInt64(start), OdDb::kSeekFromStart);
        }
        OdDbDatabase::applyPartialUndo(filer, cls);
    }
};

struct Document : CKrDocumentStub
{
    OdDbDatabasePtr database;
    OdDbDatabasePtr GetDatabase() const override { return database; }
};

struct DocumentManager : CKrDocumentManager
{
    std::shared_ptr<CKrDocument> active;
    CKrDocument* OpenDocument(const CKrString&, const OdCodePageId*, const CKrOpenDocumentRequest&, const OdString&) override
    {
        return nullptr;
    }
    CKrDocument* NewDocument(const CKrString&, const CKrNewDocumentRequest&, const OdString&, const CKrString&) override
    {
        return nullptr;
    }
    void CloseDocument(CKrDocument*) override {}
    void CloseAllDocuments() override {}
    CKrDocument* GetActiveDocument() const override { return active.get(); }
    CKrDocument* ActivateDocument(CKrDocument*) override { return GetActiveDocument(); }
    int GetDocumentCount() const override { return active ? 1 : 0; }
    CKrDocument* GetDocument(int index) const override { return index == 0 ? active.get() : nullptr; }
    bool IsOpenDocument(const CKrDocument* d) const override { return d && d == active.get(); }
    CKrDocument* FindDocumentByDatabase(const OdDbDatabase*) const override { return nullptr; }
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument* d) const override
    {
        return IsOpenDocument(d) ? active : nullptr;
    }
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override { return active; }
    void UpdateAllDocuments() override {}
    void CheckAndReportXrefFileNotFound(OdDbDatabase*) override {}
    void QueueInput(CKrDocument*, const CKrCommandExpressionPtr&) override {}
    void AddReactor(CKrDocumentManagerReactor*) override {}
    void RemoveReactor(CKrDocumentManagerReactor*) override {}
    bool HasReactor(CKrDocumentManagerReactor*) const override { return false; }
};

struct Services : CKrSystemServicesStub
{
    DocumentManager documents;
    CKrHostAppServices* host = nullptr;
    QStringList printed;
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    void PrintString(const CKrString& text) override { printed << text; }
    // The kernel's bitmap device; none unless a case gives one.
    CKrVectorizeDevicePtr bitmapDevice;
    int bitmapDevicesAsked = 0;
    CKrVectorizeDevicePtr CreateBitmapDevice() override
    {
        ++bitmapDevicesAsked;
        return bitmapDevice;
    }
    // The file search asks the host services first, as the program's does.
    QStringList searched;
    CKrString FindFile(const CKrString& name, bool, OdRxObject* database, int hint) override
    {
        searched << name;
        if (!host || searched.size() > 3)
            return CKrString();
        return CKrString(host->findFile(name, OdDbDatabase::cast(database),
                                        OdDbHostAppServices::FindFileHint(hint)));
    }
};

// The whole setting of a case: the kit, the services registered, a host
// services object, the event log on the editor. open() makes an active
// document whose database records undo.
struct Fixture
{
    Kit kit;
    Services services;
    CKrSystemServices* previous = GetKrSystemServices();
    OdSmartPtr<CKrHostAppServicesImpl> host = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    OdStaticRxObject<EventLog> log;
    OdSmartPtr<MemoryController> controller;

    Fixture()
    {
        services.host = host.get();
        SetKrSystemServices(&services);
        odedEditor()->addReactor(&log);
    }
    ~Fixture()
    {
        odedEditor()->removeReactor(&log);
        services.documents.active.reset();
        SetKrSystemServices(previous);
    }

    Drawing& open()
    {
        auto document = std::make_shared<Document>();
        auto db = OdRxObjectImpl<Drawing>::createObject();
        controller = OdRxObjectImpl<MemoryController>::createObject();
        db->setUndoController(controller.get());
        document->database = db;
        services.documents.active = document;
        return static_cast<Drawing&>(*db);
    }
    Drawing* drawing() const
    {
        auto* d = static_cast<Document*>(services.documents.active.get());
        return d ? static_cast<Drawing*>(d->database.get()) : nullptr;
    }
};

} // namespace KrHostTest
