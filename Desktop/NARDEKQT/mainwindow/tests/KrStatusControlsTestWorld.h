/*
 * Replaces the system services for the lifetime of one test and records what the code under test
 * sends out. The world's constructor installs its own services object and puts a document with a
 * new database into the stub document manager, so code that asks the global services reaches this
 * drawing. Command chains and command line text then collect in the services object, where a test
 * compares them, and the destructor puts the previous services back. Header variables, sheets,
 * host names and the version can be set before the code under test runs.
 */
#pragma once
// The status bar controls' world: system services that record each command
// list sent to the active document (with its parser data), one document
// with a drawing, host variables and a product version.
#include "KrCommandExpression.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrHostAppServicesImpl.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices.h"
#include <QStringList>
#include <doctest/doctest.h>
#include <memory>
#include <vector>

const KrRunnerOnly kStatusControlsRunnerOnly{
    "it replaces the system services, which the running program's own window and documents use"};

class StatusControlsHost : public CKrHostAppServicesImpl
{
public:
    OdString getBEDITNAME() const override { return blockEditName; }
    OdString getREFEDITNAME() const override { return refEditName; }
    OdString blockEditName;
    OdString refEditName;
};

class StatusControlsDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return database; }
    OdDbDatabasePtr database;
};

struct StatusControlsPost
{
    QStringList items; // "type:value", cancel markers as "-5002"
    CKrExpressionParserData data;
};

class StatusControlsServices : public CKrSystemServicesStub
{
public:
    CKrHostAppServices* GetHostAppServices() const override { return &host; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData* data, const OdResBufPtr& chain) override
    {
        StatusControlsPost post;
        // Flattens the chain in order, one entry per node. A string node of type 5005 holding
        // CANNOSCALE becomes "5005:CANNOSCALE", a long of type 5010 holding 3 becomes "5010:3",
        // and a node of another type leaves just its number.
        for (OdResBufPtr item = chain; item; item = item->next()) {
            QString text = QString::number(item->restype());
            if (item->restype() == kRtString || item->restype() == 1000)
                text += QLatin1Char(':') + QString(item->getString());
            else if (item->restype() == kRtLong)
                text += QLatin1Char(':') + QString::number(item->getInt32());
            post.items << text;
        }
        // Without parser data the post keeps a default-constructed one, so tests can read the data
        // of any post.
        if (data)
            post.data = *data;
        posts.push_back(post);
        return {};
    }
    void WriteToCommandLine(const CKrString& text, CKrDocument*) override { lines << text; }
    // Null pointers are skipped. The numbers are written even when versionRead is false, so only
    // the return value tells the caller of a failed read.
    bool GetProductVersion(int* major, int* minor, int* build, int* revision) override
    {
        if (major)
            *major = version[0];
        if (minor)
            *minor = version[1];
        if (build)
            *build = version[2];
        if (revision)
            *revision = version[3];
        return versionRead;
    }
    CKrMainFrame* GetMainFrame() const override { return frame; }
    QWidget* GetMainWidget() override { return mainWidget; }

    // Mutable because the const getter hands out a non-const pointer to it.
    mutable StatusControlsHost host;
    CKrDocumentManagerStub documents;
    std::vector<StatusControlsPost> posts;
    QStringList lines;
    int version[4] = {24, 1, 0, 5};
    bool versionRead = true;
    CKrMainFrame* frame = nullptr;
    QWidget* mainWidget = nullptr;
};

struct StatusControlsWorld
{
    StatusControlsServices services;
    // Read while the members are initialised, which is before the constructor body installs the
    // new services; read later, it would hold this world's own object.
    CKrSystemServices* previousServices = GetKrSystemServices();
    OdStaticRxObject<OdDbHostAppServices> kit;
    std::shared_ptr<StatusControlsDocument> document = std::make_shared<StatusControlsDocument>();

    StatusControlsWorld()
    {
        SetKrSystemServices(&services);
        document->database = kit.createDatabase();
        services.documents.document = document;
    }
    ~StatusControlsWorld() { SetKrSystemServices(previousServices); }

    OdDbDatabase* db() const { return document->database.get(); }
    void setHeader(const char* name, OdInt16 value)
    {
        // 70 is the DXF group code for a 16-bit integer, so this suits integer variables such as
        // TILEMODE.
        db()->initHeaderVar(OdString(name), OdResBuf::newRb(70, value).get());
    }
    // Adds sheets of these names (each with a paper-space block of its own).
    void addSheets(std::initializer_list<const char*> names)
    {
        OdDbObjectPtr object = db()->getLayoutDictionaryId().openObject(OdDb::kForWrite);
        auto* dictionary = OdDbDictionary::cast(object.get());
        REQUIRE(dictionary);
        // The first name gets *Paper_Space10, the second *Paper_Space11. The count starts at 10
        // again on every call.
        int block = 10;
        for (const char* name : names) {
            auto record = OdDbBlockTableRecord::createObject(db(), OdString(QStringLiteral("*Paper_Space%1").arg(block++)));
            OdSmartPtr<OdDbLayout> layout = OdRxObjectImpl<OdDbLayout>::createObject();
            layout->setLayoutName(OdString(name));
            layout->setBlockTableRecordId(record->objectId());
            dictionary->setAt(OdString(name), layout.get());
        }
    }
};
