#pragma once
// Geometry dragged between the drawing windows of this process. The drag
// data name the source drawing by a key of this run's random token and the
// document's number; only the drag that runs now is taken, so data kept from
// an earlier drag or made by another program run nothing. A drop waits here
// for the command that copies its entities; the command gets the drop's id,
// never an address or a path from outside.
#include "OdDbDatabase.h"
#include "OdGe.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class OdDbHostAppServices;
class QMimeData;

namespace KrGeometryDrop {

// A random token of this run of the program.
const QByteArray& RunToken();
// The "DATABASE" key of the drag data: the token and the document's number.
QByteArray DocumentKey(OdInt16 documentNumber);

// The key of the drag that runs now; empty when none runs. The drag start
// sets it for the time of its drag and clears it when the drag ends.
void SetLiveDrag(const QByteArray& key);
QByteArray LiveDrag();

// The drag data of the drag that runs now: the source document's number,
// the dragged entities' handles ("ENTITIES") and the base point
// ("BASE_POINT"). False for data of another run or of a drag that ended,
// and for malformed data.
bool ReadLiveDrag(const QMimeData* data, OdInt16& documentNumber, std::vector<OdUInt64>& handles,
                  OdGePoint3d& basePoint);

// A drop that waits for its command: the source document's number, the
// dragged entities' handles and the drag's base point (the command finds
// the document again, so a drawing closed meanwhile gives nothing).
struct Payload
{
    OdInt16 sourceDocument = -1;
    std::vector<OdUInt64> handles;
    OdGePoint3d basePoint;
    // A drawing read from the file that another run of the program dragged
    // here (the handles are its model space's entities); null for a drag
    // of this process.
    OdDbDatabasePtr database;
};
// Keeps the drop (in place of one that was never taken); answers its id.
QString Register(const Payload& payload);
// Answers the drop of the id and forgets it; false for an unknown id (one
// taken already, or never given).
bool Take(const QString& id, Payload& payload);

// Geometry dragged here by another run of the program arrives only as the
// drawing file that its drag wrote. This user's folders of temporary files
// (the current profile's "temp_path" and the system's) are the only places
// such a file is taken from.
QStringList TempFolders();
// The largest dragged drawing that is read.
constexpr qint64 kMaxDraggedDrawing = qint64(64) << 20;
// The drawing file of such a drag: the data's one local file URL, when it
// names a file with the suffix "dxf" directly inside one of the folders.
// Empty otherwise (no URL, several, another folder, another suffix).
QString DraggedDrawingFile(const QMimeData* data, const QStringList& folders);
// Reads that file into the payload: the drawing, its model space's
// entities in their order and its INSBASE as the base point. The file is
// opened without following links and taken only when it is a regular file
// of this user that no one else may write, of at most kMaxDraggedDrawing
// bytes, and reads as a drawing; false otherwise (the payload unchanged).
bool ReadDraggedDrawing(const QString& path, OdDbHostAppServices* services, Payload& payload);

} // namespace KrGeometryDrop
