#pragma once
// Dragging selected geometry out of a drawing with Qt's drag and drop. The
// drag carries the geometry as a temporary drawing file (for any receiver)
// and, for a receiver in this process, the dragged entities' handles with
// this run's token, so that data offered by another program is never taken
// for this process's own.
#include "OdDbObject.h"
#include "OdGe.h"
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class CKrDocument;
class OdDbDatabase;
class QMimeData;

class CKrGeometryDrag
{
public:
    // Runs the drag of the data: true when it was dropped in this process.
    using Exec = std::function<bool(QMimeData* data)>;

    // A random token of this run of the program.
    static const QByteArray& RunToken();

    // The drag data: the text "._DROPGEOMETRY", the file's URL, "DATABASE"
    // (the token and the document's number), "ENTITIES" (a 32-bit count,
    // then one QVariant of each entity's handle) and "BASE_POINT" (a 32-bit
    // count 3, then three doubles).
    static QMimeData* BuildMimeData(CKrDocument* document, const std::vector<OdDbObjectId>& ids,
                                    const OdGePoint3d& basePoint, const QString& fileName);
    // What a drop hands this process: the entities of the document's
    // drawing and the base point when the drop came from this process
    // (sourceInProcess: the drop event's source is one of our widgets) with
    // this run's token and the document's number; false otherwise (the
    // other-process path). Handles that name no live entity are left out.
    static bool ReadInProcess(const QMimeData* data, bool sourceInProcess, CKrDocument* document,
                              std::vector<OdDbObjectId>& ids, OdGePoint3d& basePoint);

    // Drags the entities of the document's pickfirst set with the base
    // point: they are written to a temporary drawing and handed to exec
    // (null: a QDrag from the document's drawing window). A drag started
    // while one runs starts nothing. The temporary drawing is removed once
    // a drop in this process has taken it, else when the program ends.
    // 5100 when a drag ran, -5001 when none could.
    static int StartDragGeometry(CKrDocument* document, const std::vector<OdDbObjectId>& ids,
                                 const OdGePoint3d& basePoint, const Exec& exec = Exec());

    // The temporary drawings of this session not removed yet.
    static std::vector<QString> PendingFiles();
    // Removes them (also done when the program ends).
    static void RemovePendingFiles();
};
