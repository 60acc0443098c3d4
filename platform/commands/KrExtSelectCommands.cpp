// MAINSELECT: what a click into the drawing view does while no command
// runs. The main tracker posts it with the clicked point; the entity under
// the pick box goes into the pickfirst set, and a click beside every entity
// opens a window from that point to the opposite corner (drawn to the right
// it takes what lies inside, to the left also what it crosses). The
// pickfirst set's remove and toggle modes, which the tracker sets from the
// Shift key, decide whether the entities are added, removed or toggled;
// with PICKADD 0 a plain selection replaces the set.
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrHostAppServices.h"
#include "KrViSelectionSet.h"
#include "OdGsView.h"

using namespace KrExt;

namespace {

constexpr OdInt32 kNameNotEchoed = 0x800000;

int hostNumber(const char* name, int fallback)
{
    return int(KrReadVariableNumber(name, fallback));
}

void mainSelectCommand(const Run& run)
{
    OdGePoint3d point;
    if (!run.AskPoint(QString(), point))
        return;
    auto* pickfirst = dynamic_cast<CKrSelectionSetImplPrivate*>(run.document->GetSelectionSet());
    OdGsView* view = run.document->GetActiveView();
    if (!pickfirst || !view || view->pixelsPerUnit() <= 0.0)
        return;
    CKrSelectionSetImplPrivate found(run.document, false, false);
    const double aperture = std::max(hostNumber("PICKBOX", 3), 0) / view->pixelsPerUnit();
    if (!found.SelectByPoint(point, aperture, view, nullptr, true)) {
        OdGePoint3d opposite;
        if (!run.AskPoint(QStringLiteral("\n") + tr("Specify opposite corner"), opposite))
            return;
        found.SelectByBox(point, opposite, view, nullptr);
    }
    if (hostNumber("PICKADD", 2) == 0 && !pickfirst->IsRemoveMode() && !pickfirst->IsToggleMode())
        pickfirst->Clear();
    pickfirst->SelectIds(found.GetIdArray(), nullptr);
}

} // namespace

namespace KrExt {
void AddSelectCommands(std::vector<OdEdCommandPtr>& commands)
{
    commands.push_back(MakeCommand("MAINSELECT", mainSelectCommand, kNameNotEchoed | OdEdCommand::kNoUndoMarker));
}
} // namespace KrExt
