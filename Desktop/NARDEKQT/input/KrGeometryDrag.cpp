#include "KrGeometryDrag.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrEditor.h"
#include "KrGeometryDrop.h"
#include "KrInputPointManager.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrViSelectionSet.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdWblock.h"
#include "OdStreamBuf.h"
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QTemporaryFile>
#include <QUrl>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <gsl/gsl>

namespace {
QString krDragTr(const char* text) { return QCoreApplication::translate("CKrMainTracker", text); }

void krDragMessage(const QString& text)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteMessage(CKrString(text), nullptr);
}

// The temporary drawings of the session; whatever is left goes when the
// program ends.
struct KrDragFiles
{
    std::vector<QString> files;
    ~KrDragFiles()
    {
        for (const QString& file : files)
            QFile::remove(file);
    }
};
KrDragFiles& krDragFiles()
{
    static KrDragFiles files;
    return files;
}

int g_krDragDepth = 0;

// The folder of temporary files of the current profile, else the system's.
QString krDragTempFolder()
{
    const QString folder = KrCurrentProfileTempPath();
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

QByteArray krDragDatabaseKey(CKrDocument* document)
{
    return KrGeometryDrop::DocumentKey(document ? document->GetDocumentId() : OdInt16(-1));
}
} // namespace

const QByteArray& CKrGeometryDrag::RunToken()
{
    return KrGeometryDrop::RunToken();
}

QMimeData* CKrGeometryDrag::BuildMimeData(CKrDocument* document, const std::vector<OdDbObjectId>& ids,
                                          const OdGePoint3d& basePoint, const QString& fileName)
{
    auto* data = new QMimeData;
    data->setText(QStringLiteral("._DROPGEOMETRY"));
    data->setUrls({QUrl::fromLocalFile(fileName)});
    data->setData(QStringLiteral("DATABASE"), krDragDatabaseKey(document));
    QByteArray entities;
    {
        QDataStream out(&entities, QIODevice::WriteOnly);
        out << qint32(ids.size());
        for (const OdDbObjectId& id : ids)
            out << QVariant(quint64(OdUInt64(id.getHandle())));
    }
    data->setData(QStringLiteral("ENTITIES"), entities);
    QByteArray base;
    {
        QDataStream out(&base, QIODevice::WriteOnly);
        out << QVector<double>{basePoint.x, basePoint.y, basePoint.z};
    }
    data->setData(QStringLiteral("BASE_POINT"), base);
    return data;
}

bool CKrGeometryDrag::ReadInProcess(const QMimeData* data, bool sourceInProcess, CKrDocument* document,
                                    std::vector<OdDbObjectId>& ids, OdGePoint3d& basePoint)
{
    ids.clear();
    if (!data || !sourceInProcess || !document || data->data(QStringLiteral("DATABASE")) != krDragDatabaseKey(document))
        return false;
    const OdDbDatabasePtr database = document->GetDatabase();
    if (database.isNull())
        return false;
    QDataStream entities(data->data(QStringLiteral("ENTITIES")));
    qint32 count = 0;
    entities >> count;
    for (qint32 i = 0; i < count && entities.status() == QDataStream::Ok; ++i) {
        QVariant handle;
        entities >> handle;
        if (entities.status() != QDataStream::Ok || !handle.canConvert<quint64>())
            break;
        const OdDbObjectId id = database->getOdDbObjectId(OdDbHandle(OdUInt64(handle.toULongLong())));
        OdDbObjectPtr object;
        if (!id.isNull() && id.openObject(object, OdDb::kForRead) == eOk && !object->isErased()
            && dynamic_cast<OdDbEntity*>(object.get()))
            ids.push_back(id);
    }
    QDataStream base(data->data(QStringLiteral("BASE_POINT")));
    QVector<double> xyz;
    base >> xyz;
    if (base.status() != QDataStream::Ok || xyz.size() != 3)
        return false;
    basePoint = OdGePoint3d(xyz[0], xyz[1], xyz[2]);
    return true;
}

int CKrGeometryDrag::StartDragGeometry(CKrDocument* document, const std::vector<OdDbObjectId>& ids,
                                       const OdGePoint3d& basePoint, const Exec& exec)
{
    // One drag at a time: a hold during a drag starts nothing.
    if (g_krDragDepth > 0 || !document)
        return -5001;
    ++g_krDragDepth;
    const auto leave = gsl::finally([] { --g_krDragDepth; });
    const OdDbDatabasePtr database = document->GetDatabase();
    if (database.isNull() || ids.empty())
        return -5001;

    // The dragged entities become the pickfirst set.
    if (auto* pickfirst = dynamic_cast<CKrSelectionSetImplPrivate*>(document->GetSelectionSet()))
        pickfirst->SetIdArray(ids);
    OdArray<OdDbObjectId> idArray;
    for (const OdDbObjectId& id : ids)
        idArray.push_back(id);
    // The written drawing keeps the entities' handles, so the copies stand
    // in the groups of their sources (groups left without members go).
    OdDbDatabasePtr block;
    try {
        block = odDbWblock(database.get(), idArray, basePoint);
    } catch (const OdError& error) {
        if (error.code() == OdResult(209))
            krDragMessage(krDragTr("Command rejected due to proxy entities."));
        return -5001;
    }

    // Written through the file that was created for it (owner only), so
    // that nothing can be put in its place between naming and writing.
    QTemporaryFile file(QDir(krDragTempFolder()).filePath(QStringLiteral("XXXXXX.dxf")));
    file.setAutoRemove(false);
    if (!file.open()) {
        krDragMessage(krDragTr("Unable to create temporary file."));
        return -5001;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString fileName = file.fileName();
    OdEditorPtr editor = odedEditor();
    auto* krEditor = dynamic_cast<CKrEditor*>(editor.get());
    const bool told = krEditor && dynamic_cast<CKrDatabase*>(block.get());
    if (told)
        krEditor->fire_beginSaveEx(block.get(), OdString(fileName), 18, 33);
    bool written = false;
    try {
        OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew();
        block->writeFile(stream.get(), OdDb::kDxf, OdDb::kDHL_CURRENT, false, 16);
        written = file.write(stream->data()) == stream->data().size() && file.flush();
    } catch (const OdError&) {
        written = false;
    }
    file.close();
    // The save that began ends, one way or the other.
    if (told) {
        if (written)
            krEditor->fire_saveComplete(block.get(), OdString(fileName));
        else
            krEditor->fire_abortSave(block.get());
    }
    if (!written) {
        QFile::remove(fileName);
        krDragMessage(krDragTr("Can't create temporary file"));
        return -5001;
    }
    block = OdDbDatabasePtr();

    QMimeData* data = BuildMimeData(document, ids, basePoint, fileName);
    bool droppedHere = false;
    // Drawing windows of this process take the data only while it is the
    // drag that runs.
    KrGeometryDrop::SetLiveDrag(krDragDatabaseKey(document));
    const auto ended = gsl::finally([] { KrGeometryDrop::SetLiveDrag(QByteArray()); });
    if (exec) {
        const std::unique_ptr<QMimeData> owned(data);
        droppedHere = exec(owned.get());
    } else {
        QWidget* window = document->GetDocumentWidget();
        auto* drag = new QDrag(window ? static_cast<QObject*>(window) : QCoreApplication::instance());
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        droppedHere = drag->target() != nullptr;
        drag->deleteLater();
    }
    // Whichever way the drag ended, the source view shows its entities again.
    if (CKrInputPointManager* points = document->GetInputPointManager())
        points->ReleaseDragPreview();
    // A drop here has read the drawing by now; another program may still
    // read it, so it stays until the session ends.
    if (droppedHere)
        QFile::remove(fileName);
    else
        krDragFiles().files.push_back(fileName);
    return 5100;
}

std::vector<QString> CKrGeometryDrag::PendingFiles() { return krDragFiles().files; }

void CKrGeometryDrag::RemovePendingFiles()
{
    for (const QString& file : krDragFiles().files)
        QFile::remove(file);
    krDragFiles().files.clear();
}
