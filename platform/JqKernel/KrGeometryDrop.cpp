#include "KrGeometryDrop.h"
#include <QDataStream>
#include <QHash>
#include <QMimeData>
#include <QRandomGenerator>
#include <QUuid>
#include <QVariant>
#include <QVector>

namespace KrGeometryDrop {
namespace {
QByteArray& liveKey()
{
    static QByteArray key;
    return key;
}

QHash<QString, Payload>& waiting()
{
    static QHash<QString, Payload> drops;
    return drops;
}
} // namespace

const QByteArray& RunToken()
{
    static const QByteArray token = [] {
        QByteArray bytes(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
        return bytes.toHex();
    }();
    return token;
}

QByteArray DocumentKey(OdInt16 documentNumber)
{
    return RunToken() + ':' + QByteArray::number(int(documentNumber));
}

void SetLiveDrag(const QByteArray& key) { liveKey() = key; }

QByteArray LiveDrag() { return liveKey(); }

bool ReadLiveDrag(const QMimeData* data, OdInt16& documentNumber, std::vector<OdUInt64>& handles,
                  OdGePoint3d& basePoint)
{
    handles.clear();
    if (!data || liveKey().isEmpty())
        return false;
    const QByteArray key = data->data(QStringLiteral("DATABASE"));
    if (key != liveKey() || !key.startsWith(RunToken() + ':'))
        return false;
    bool number = false;
    const int document = key.mid(RunToken().size() + 1).toInt(&number);
    if (!number)
        return false;
    QDataStream entities(data->data(QStringLiteral("ENTITIES")));
    qint32 count = 0;
    entities >> count;
    for (qint32 i = 0; i < count && entities.status() == QDataStream::Ok; ++i) {
        QVariant handle;
        entities >> handle;
        if (entities.status() != QDataStream::Ok || !handle.canConvert<quint64>())
            return false;
        handles.push_back(OdUInt64(handle.toULongLong()));
    }
    QDataStream base(data->data(QStringLiteral("BASE_POINT")));
    QVector<double> xyz;
    base >> xyz;
    if (entities.status() != QDataStream::Ok || base.status() != QDataStream::Ok || xyz.size() != 3)
        return false;
    documentNumber = OdInt16(document);
    basePoint = OdGePoint3d(xyz[0], xyz[1], xyz[2]);
    return true;
}

QString Register(const Payload& payload)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    waiting().clear();
    waiting().insert(id, payload);
    return id;
}

bool Take(const QString& id, Payload& payload)
{
    const auto found = waiting().find(id.trimmed());
    if (found == waiting().end())
        return false;
    payload = found.value();
    waiting().erase(found);
    return true;
}

} // namespace KrGeometryDrop
