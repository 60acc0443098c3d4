/*
 * Stands in for the system services during a test and turns what the tested code asks of them into
 * lists the test can compare. A Scope puts its Services in place of the registered ones and
 * restores those at its end. Services hands out the document manager, host services and security
 * check it owns, while answers such as the found files, the alert reply and the active document
 * are plain fields the test sets beforehand.
 */
#pragma once
// A small world for the main window's event cases: system services that
// record the commands sent and posted, the alerts and the opens, a
// document manager of several documents, and support folders searched by
// name.
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrHostAppServicesImpl.h"
#include "KrInterfaces.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

namespace KrMainWindowEventsWorld {

// These cases replace the system services, which the running program's own
// window and documents use.
inline const KrRunnerOnly kRunnerOnly{
    "it replaces the system services, which the running program's own window and documents use"};

// The command lists as "type:value" items joined by blanks.
inline QString describe(const OdResBufPtr& chain)
{
    // Only strings show their value: the string LINE followed by an item of type 5 reads as the
    // string type's number, ":LINE", a blank and "5". Chains that differ only in another item's
    // value therefore look the same. A null chain gives an empty text.
    QStringList items;
    for (OdResBufPtr item = chain; item; item = item->next()) {
        QString text = QString::number(item->restype());
        if (item->restype() == kRtString)
            text += QLatin1Char(':') + QString(item->getString());
        items << text;
    }
    return items.join(QLatin1Char(' '));
}

// A document whose answers are public fields, so that a test can change them at any moment. It
// does not own its widget.
class Document : public CKrDocumentStub
{
public:
    explicit Document(const QString& name) { m_fileName = CKrString(name); }
    bool IsCommandActive() const override { return commandActive; }
    QWidget* GetDocumentWidget() const override { return widget; }
    OdDbDatabasePtr GetDatabase() const override { return database; }
    OdInt16 GetDocumentId() const override { return id; }
    bool commandActive = false;
    QWidget* widget = nullptr;
    OdDbDatabasePtr database;
    OdInt16 id = -1;
};

class Documents : public CKrDocumentManagerStub
{
public:
    CKrDocument* OpenDocument(const CKrString& path, const OdCodePageId*, const CKrOpenDocumentRequest& request,
                              const OdString&) override
    {
        // The path and the request are stored in step, so the same index in both lists belongs to
        // one call. The null result means that nothing was opened; documents enter the list
        // through Add.
        opened << QString(path);
        requests.push_back(request);
        return nullptr;
    }
    void CloseDocument(CKrDocument* document) override
    {
        // The name is read before the erase, which may destroy the document. The document must not
        // be null, and its name is logged even when it is not in the list.
        closed << QString(document->GetFileName());
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == document) {
                // Erasing invalidates the iterator, so the loop has to end here.
                list.erase(it);
                break;
            }
    }
    CKrDocument* GetActiveDocument() const override { return active; }
    int GetDocumentCount() const override { return int(list.size()); }
    CKrDocument* GetDocument(int index) const override
    {
        return index >= 0 && index < int(list.size()) ? list[std::size_t(index)].get() : nullptr;
    }
    bool IsOpenDocument(const CKrDocument* d) const override
    {
        for (const auto& document : list)
            if (document.get() == d)
                return true;
        return false;
    }
    Document* Add(const QString& name)
    {
        // The returned pointer stays good while the list grows, since the vector moves shared
        // pointers and not the documents. Adding does not make the document active; the test sets
        // that field itself.
        list.push_back(std::make_shared<Document>(name));
        return list.back().get();
    }

    std::vector<std::shared_ptr<Document>> list;
    Document* active = nullptr;
    // The windows handed to the manager's own activation.
    QList<QWidget*> activatedWindows;
    CKrDocument* ActivateDocumentByWindow(QWidget* window) override
    {
        // The window does not choose the document: the call is recorded and the active one
        // returned, whichever window came in.
        activatedWindows << window;
        return active;
    }
    QStringList opened;
    QStringList closed;
    std::vector<CKrOpenDocumentRequest> requests;
};

class Security : public CKrSecurity
{
public:
    // A plain, case-sensitive prefix test: with the default, "/nowhere/a.lsp" passes and
    // "/tmp/a.lsp" does not.
    bool CanLoad(const CKrString& path) override { return QString(path).startsWith(trusted); }
    QString trusted = QStringLiteral("/nowhere/");
};

class Services : public CKrSystemServicesStub
{
public:
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrHostAppServices* GetHostAppServices() const override { return &host; }
    CKrSecurity* GetSecurity() const override { return &security; }
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        // Sent and posted chains go to separate lists, so a test can tell which way a command
        // went; nothing is run, and the result is a null chain.
        sent << describe(chain);
        return {};
    }
    void PostCommand(const CKrExpressionParserData*, const OdResBufPtr& chain) override { posted << describe(chain); }
    CKrString FindFile(const CKrString& name, bool, OdRxObject*, int) override
    {
        // The name is looked up exactly as passed and the other arguments are ignored. A name
        // without an entry gives an empty path.
        return CKrString(found.value(QString(name)));
    }
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned) override
    {
        alerts << QString(title) + QLatin1String(": ") + QString(text);
        return alertAnswer;
    }
    void SetUserBreak(bool pending) override { userBreak = pending; }

    Documents documents;
    // Mutable because the const getters hand out non-const pointers to these members.
    mutable CKrHostAppServicesImpl host;
    mutable Security security;
    QStringList sent;
    QStringList posted;
    QStringList alerts;
    int alertAnswer = 7; // No
    QMap<QString, QString> found;
    bool userBreak = false;
};

// Registers the services for the scope.
struct Scope
{
    Services services;
    // Initialised before the constructor body registers the new services, so it holds the earlier
    // ones. The destructor body puts them back before the services member is destroyed, which also
    // lets scopes nest.
    CKrSystemServices* previous = GetKrSystemServices();
    Scope() { SetKrSystemServices(&services); }
    ~Scope() { SetKrSystemServices(previous); }
};

} // namespace KrMainWindowEventsWorld
