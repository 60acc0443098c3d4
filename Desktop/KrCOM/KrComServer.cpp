#include "KrComServer.h"
#include "KrApplication.h"
#include "KrServicesCom.h"
#include "KrStartupSwitches.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <memory>

namespace {
struct Tables
{
    QMutex mutex;
    QHash<QString, void*> running;
    QHash<QString, void*> active;
    QHash<QString, void*> classObjects;
};

Tables& tables()
{
    static auto* const t = new Tables;
    return *t;
}

const char* const kDocumentProgId = "ZOLT_AC_X.Drawing";

bool skipsRegistration()
{
    CKrApplication* application = GetKrApplication();
    if (!application)
        return false;
    CKrStartupSwitches& switches = application->GetStartupSwitches();
    return switches.IsHeadless() || switches.IsEmbedding();
}

std::unique_ptr<CKrOleServer> g_server;
std::unique_ptr<CKrClipboardConverter> g_converter;
CKrDocumentManager* g_serverDocuments = nullptr;
} // namespace

CKrAcadApplication& CKrAcadApplication::Get()
{
    static CKrAcadApplication application;
    return application;
}

bool KrRunningObjectTable::Register(const QString& itemName, void* object)
{
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    if (!object || t.running.contains(itemName))
        return false;
    t.running.insert(itemName, object);
    return true;
}

bool KrRunningObjectTable::Revoke(const QString& itemName)
{
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    return t.running.remove(itemName) > 0;
}

void* KrRunningObjectTable::Lookup(const QString& itemName)
{
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    return t.running.value(itemName);
}

void* KrGetActiveObject(const QString& progId)
{
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    return t.active.value(progId);
}

QStringList KrRunningObjectTable::Names()
{
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    return t.running.keys();
}

QString KrApplicationProgId()
{
    return QStringLiteral("ZOLT_AC_X.AcadApplication");
}

QString KrRunningObjectItemName()
{
    return QStringLiteral("!%1:%2").arg(KrApplicationProgId()).arg(QCoreApplication::applicationPid());
}

void RegisterRunningObject()
{
    if (skipsRegistration())
        return;
    void* object = &CKrAcadApplication::Get();
    {
        Tables& t = tables();
        QMutexLocker lock(&t.mutex);
        t.active.insert(KrApplicationProgId(), object);
    }
    KrRunningObjectTable::Register(KrRunningObjectItemName(), object);
}

void RevokeRunningObject()
{
    {
        Tables& t = tables();
        QMutexLocker lock(&t.mutex);
        t.active.remove(KrApplicationProgId());
    }
    KrRunningObjectTable::Revoke(KrRunningObjectItemName());
}

void StartOleServer()
{
    if (g_server)
        return;
    g_server = std::make_unique<CKrOleServer>();
    {
        Tables& t = tables();
        QMutexLocker lock(&t.mutex);
        t.classObjects.insert(QString::fromLatin1(kDocumentProgId), g_server.get());
    }
    if (CKrSystemServices* services = GetKrSystemServices()) {
        g_serverDocuments = &services->GetDocumentManager();
        g_serverDocuments->AddReactor(g_server.get());
        services->SetOleServer(g_server.get());
    }
    g_converter = std::make_unique<CKrClipboardConverter>();
}

void StopOleServer()
{
    if (!g_server)
        return;
    if (g_serverDocuments)
        g_serverDocuments->RemoveReactor(g_server.get());
    g_serverDocuments = nullptr;
    g_server->CloseServedObjects();
    g_converter.reset();
    {
        Tables& t = tables();
        QMutexLocker lock(&t.mutex);
        t.classObjects.remove(QString::fromLatin1(kDocumentProgId));
    }
    if (CKrSystemServices* services = GetKrSystemServices())
        if (services->GetOleServer() == g_server.get())
            services->SetOleServer(nullptr);
    g_server.reset();
}

CKrClipboardConverter* GetClipboardConverter()
{
    return g_converter.get();
}

bool IsOleClassObjectRegistered()
{
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    return t.classObjects.contains(QString::fromLatin1(kDocumentProgId));
}

void InstallKrComServer()
{
    KrComEntryPoints& entryPoints = GetKrComEntryPoints();
    entryPoints.registerRunningObject = &RegisterRunningObject;
    entryPoints.revokeRunningObject = &RevokeRunningObject;
    entryPoints.startOleServer = &StartOleServer;
    entryPoints.stopOleServer = &StopOleServer;
}
