#pragma once
// What the cases of reading drawings share: system services that record
// alerts, messages and posted commands the way the program's show them
// (nothing off the main thread), the program's kind of database with its
// file record, an editor whose reactor logs the open events, the save log,
// and drawings written into a temporary folder.
#include "KrDatabase.h"
#include "KrEditor.h"
#include "KrFileData.h"
#include "KrFormatIO.h"
#include "KrHostTestSupport.h"
#include "KrResources.h"
#include "KrSaveLog.h"
#include "KrThreadUtils.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTables.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace KrReadTest {

struct Alert
{
    QString text;
    QString caption;
    unsigned flags = 0;
};

struct ReadServices : KrHostTest::Services
{
    QList<Alert> alerts;
    QList<int> answers; // the buttons pressed, in turn; OK (1) when none are left
    QStringList messages;
    QList<OdResBufPtr> posted;
    CKrFormatIO* io = nullptr;
    int offMainThread = 0; // output asked for off the main thread (and dropped)

    int ShowAlert(const CKrString& text, const CKrString& caption, unsigned flags) override
    {
        if (!KrThreadUtils::IsMainThread()) {
            ++offMainThread;
            return 1;
        }
        alerts.append(Alert{text, caption, flags});
        return answers.isEmpty() ? 1 : answers.takeFirst();
    }
    void WriteMessage(const CKrString& text, CKrDocument*) override
    {
        if (!KrThreadUtils::IsMainThread()) {
            ++offMainThread;
            return;
        }
        messages << QString(text);
    }
    CKrString FindFile(const CKrString& name, bool, OdRxObject*, int) override
    {
        searched << name;
        const QFileInfo file{QString(name)};
        return file.isFile() ? CKrString(file.absoluteFilePath()) : CKrString();
    }
    OdResBufPtr SendStringToExecute(CKrDocument*, const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        posted << chain;
        return OdResBufPtr();
    }
    CKrFormatIO* GetFormatIO() override { return io; }
};

// The program's kind of database: it keeps the record of its file.
struct FileDrawing : CKrDatabase
{
    CKrFileDataPtr data = CKrFileData::Create();
    CKrFileData* GetFileData() const override { return data.get(); }
    static OdRxObjectPtr make() { return OdRxObjectImpl<FileDrawing>::createObject(); }
    static OdDbDatabasePtr create() { return OdRxObjectImpl<FileDrawing>::createObject(); }
};

inline CKrFileData* fileDataOf(const OdDbDatabasePtr& db)
{
    auto* drawing = dynamic_cast<CKrDatabase*>(db.get());
    return drawing ? drawing->GetFileData() : nullptr;
}

// Logs the open events: "begin", "end" and "cancel".
struct OpenLog : CKrEditorReactor
{
    QStringList events;
    QStringList files;
    void beginDwgOpen(const OdString& file) override { note("begin", file); }
    void endDwgOpen(const OdString& file) override { note("end", file); }
    void cancelDwgOpen(const OdString& file) override { note("cancel", file); }
    void note(const char* what, const OdString& file)
    {
        events << QString::fromLatin1(what);
        files << QString(file);
    }
};

struct ReadResources : CKrResourcesImpl
{
    bool legacy = false;
    ReadResources() : CKrResourcesImpl(CKrString(), false) {}
    bool legacyFormatEnabled() const override { return legacy; }
};

struct ReadFixture
{
    KrHostTest::Kit kit;
    ReadServices services;
    ReadResources resources;
    CKrSystemServices* previousServices = GetKrSystemServices();
    CKrResources* previousResources = GetKrResources();
    OdRxClass::Constructor previousConstructor = OdDbDatabase::desc()->constructor();
    OdEditorPtr previousEditor;
    OdSmartPtr<CKrEditor> editor = CKrEditor::createObject();
    OdStaticRxObject<OpenLog> log;
    QStringList saveLog;
    std::function<void(const CKrString&)> previousSink;
    OdSmartPtr<CKrHostAppServicesImpl> host;
    // A plain kit host: it writes and reads the drawings the cases prepare.
    OdDbHostAppServices2Ptr kitHost = OdRxObjectImpl<OdDbHostAppServices2>::createObject();
    QTemporaryDir dir;

    ReadFixture()
    {
        OdDbDatabase::desc()->setConstructor(&FileDrawing::make);
        host = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
        services.host = host.get();
        SetKrSystemServices(&services);
        SetKrResources(&resources);
        previousEditor = odedSetEditor(OdEditorPtr(editor.get()));
        editor->addReactor(&log);
        previousSink = KrSaveLog::SetSink([this](const CKrString& line) { saveLog << QString(line); });
    }
    ~ReadFixture()
    {
        OdDbHostAppServices2::setReadFault(eOk);
        KrSaveLog::SetSink(previousSink);
        editor->removeReactor(&log);
        odedSetEditor(previousEditor);
        SetKrResources(previousResources);
        SetKrSystemServices(previousServices);
        OdDbDatabase::desc()->setConstructor(previousConstructor);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A new drawing written as DXF under the name (any extension), after
    // `change` has had its way with it once it has every table.
    QString drawing(const QString& name, const std::function<void(OdDbDatabase*)>& change = {},
                    OdDb::DwgVersion version = OdDb::kDHL_CURRENT)
    {
        const QString dxf = path(QStringLiteral("prepare.dxf"));
        QFile::remove(dxf);
        OdDbDatabasePtr db = kitHost->createDatabase(true);
        db->writeFile(OdString(dxf), OdDb::kDxf, OdDb::kDHL_CURRENT);
        if (change) {
            db = kitHost->readFile(OdString(dxf));
            change(db.get());
            QFile::remove(dxf);
            db->writeFile(OdString(dxf), OdDb::kDxf, version);
        } else if (version != OdDb::kDHL_CURRENT) {
            db = kitHost->readFile(OdString(dxf));
            QFile::remove(dxf);
            db->writeFile(OdString(dxf), OdDb::kDxf, version);
        }
        const QString target = path(name);
        QFile::remove(target);
        QFile::rename(dxf, target);
        return target;
    }

    OdDbDatabasePtr read(const QString& file) { return host->readFile(OdString(file)); }

    QStringList alertTexts() const
    {
        QStringList texts;
        for (const Alert& a : services.alerts)
            texts << a.text;
        return texts;
    }
};

} // namespace KrReadTest
