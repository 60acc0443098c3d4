// The view commands ZOOM, PAN and REGEN, on the active view of the
// document's display device, and the undo commands UNDO, U and REDO, on the
// drawing's undo history.
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrInputHistoryFactory.h"
#include "KrView.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdGiExtents.h"
#include "OdGsDevices.h"
#include "OdGsView.h"
#include <map>
#include <vector>

using namespace KrExt;

namespace {

// Tells the user itself when there is no view, so callers just return on null and add no message
// of their own.
OdGsView* viewOf(const Run& run)
{
    OdGsView* view = run.document->GetActiveView();
    if (!view)
        run.Say(tr("The drawing has no view here."));
    return view;
}

// The previous views are the kernel's list (automation zooms add to it).
void rememberView(const Run& run, OdGsView* view)
{
    // Has to run before the camera is touched, since ZOOM Previous brings back what is stored
    // here. A zoom that fails afterwards takes its entry off again with KrDropRememberedView.
    KrRememberView(run.document, view);
}

// Ends every camera change in these commands: the view is marked out of date first, then the
// document redraws it.
void viewChanged(const Run& run, OdGsView* view)
{
    view->invalidate();
    run.document->Redraw();
}

// What the view's drawables cover; false when they cover nothing.
bool zoomToDrawing(OdGsView* view)
{
    // This branch answers true in every case. Only views of another class reach the extents test
    // below, where an empty view gives false.
    if (auto* own = dynamic_cast<OdGsViewImpl*>(view)) {
        own->zoomToExtents();
        return true;
    }
    // The extents come in eye coordinates, so x and y go straight to zoomWindow, without the
    // viewing matrix that ZOOM Window applies to its picked points.
    OdGeExtents3d eye;
    if (!view->viewExtents(eye))
        return false;
    return view->zoomWindow(OdGePoint2d(eye.minPoint().x, eye.minPoint().y),
                            OdGePoint2d(eye.maxPoint().x, eye.maxPoint().y));
}

} // namespace

namespace KrExt {
// Reads a number with an optional suffix in either case: "2" gives 2 and Plain, "2x" gives 2 and
// Shown, "0.5XP" gives 0.5 and Paper. Both outputs are written even when the answer is false, so a
// caller must not use them then.
bool ParseZoomScale(const QString& text, double& factor, ZoomScale& scale)
{
    QString t = text.trimmed();
    scale = ZoomScale::Plain;
    if (t.endsWith(QLatin1String("xp"), Qt::CaseInsensitive)) {
        t.chop(2);
        scale = ZoomScale::Paper;
    } else if (t.endsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
        t.chop(1);
        scale = ZoomScale::Shown;
    }
    bool ok = false;
    factor = t.toDouble(&ok);
    return ok && factor > 0 && std::isfinite(factor);
}

// Makes the visible height equal to `height` with `center` in the middle. Width and height of the
// field are scaled by one ratio, which keeps the proportions: with 20 units visible and a field of
// 40 by 20, a height of 10 gives the ratio 0.5 and a field of 20 by 10. `height` must be positive.
void ShowCentered(OdGsView* view, const OdGePoint3d& center, double height)
{
    const double scale = height / view->visibleFieldHeight();
    // Camera and target move together by keeping this offset, so the direction and distance of the
    // view stay as they were.
    const OdGeVector3d toCamera = view->position() - view->target();
    view->setView(center + toCamera, center, view->upVector(), view->fieldWidth() * scale,
                  view->fieldHeight() * scale);
}
} // namespace KrExt

namespace {

// The height of the layout viewport that the view shows model space in
// (sheet units); 0 when the view is no such viewport's (model space on its
// own, or a layout's sheet).
double paperHeightOf(OdGsView* view)
{
    // The id may belong to something other than a layout viewport, or to nothing; the cast then
    // gives null and the answer is 0. Number 1 is the sheet's own viewport, hence the test for
    // more than 1.
    const OdDbObjectPtr object = KrOpenForReadOrNull(OdDbObjectId(view->viewportObjectId()));
    const OdDbViewport* viewport = dynamic_cast<const OdDbViewport*>(object.get());
    return viewport && viewport->number() > 1 && viewport->height() > 0 ? viewport->height() : 0.0;
}

// The visible height of model space that a scale answer asks for; 0, having
// said why, for none.
double zoomHeight(const Run& run, OdGsView* view, double factor, ZoomScale scale, bool factorIsHeight)
{
    const double shown = view->visibleFieldHeight();
    switch (scale) {
    case ZoomScale::Plain:
        // A plain number is a height where one is asked for (Center), else
        // a factor of the whole drawing's view, here of what is shown.
        return factorIsHeight ? factor : shown / factor;
    case ZoomScale::Shown:
        // With 100 units shown, 2X leaves 50 visible.
        return shown / factor;
    case ZoomScale::Paper:
        // Zero means the view is no layout viewport and leads to the message. In a viewport 10
        // sheet units high, 0.5XP asks for 10 / 0.5 = 20 units of model space.
        if (const double paper = paperHeightOf(view))
            return paper / factor;
        run.Say(tr("A scale relative to paper space (nXP) applies in a layout viewport only."));
        return 0.0;
    }
    return 0.0;
}

// Each option finishes its questions before it remembers the view, so an answer that ends the
// command early leaves no entry behind. Center and nXP work out a height and use ShowCentered; the
// other scales go down to the relative zoom at the end.
void zoomCommand(const Run& run)
{
    OdGsView* view = viewOf(run);
    if (!view)
        return;
    // Fit is accepted although the prompt does not list it, and acts like All and Extents.
    const QStringList keywords{QStringLiteral("All"),      QStringLiteral("Center"), QStringLiteral("Extents"),
                               QStringLiteral("Fit"),      QStringLiteral("Previous"), QStringLiteral("Scale"),
                               QStringLiteral("Window"),   QStringLiteral("In"),     QStringLiteral("Out")};
    QString typed;
    QString keyword = run.AskKeyword(tr("Enter a scale factor (nX or nXP) or "
                                        "[All/Center/Extents/Previous/Scale/Window/In/Out] <Extents>: "),
                                     keywords, QStringLiteral("Extents"), &typed);
    // Set by ParseZoomScale from whichever answer held the number. For keywords without a number
    // the scale stays Plain, so the paper space branch below is passed over.
    double factor = 0;
    ZoomScale scale = ZoomScale::Plain;
    if (keyword == QLatin1String("Center")) {
        OdGePoint3d center;
        if (!run.AskPoint(tr("Specify center point: "), center))
            return;
        double height = 0;
        // Unreadable text leaves the height at 0 and the question comes again. Enter takes the
        // visible height, so only the center moves. With 80 units visible, "2x" gives 40 while a
        // plain "2" gives a height of 2.
        while (height <= 0) {
            typed = run.Ask(tr("Enter magnification or height <%1>: ").arg(view->visibleFieldHeight()));
            if (typed.isEmpty())
                height = view->visibleFieldHeight();
            else if (!ParseZoomScale(typed, factor, scale))
                run.Say(tr("Requires a positive number, or one followed by X or XP."));
            else if ((height = zoomHeight(run, view, factor, scale, true)) <= 0)
                return;
        }
        rememberView(run, view);
        ShowCentered(view, center, height);
        viewChanged(run, view);
        return;
    }
    // Only collects the factor. The keyword stays Scale, matches no later option and so ends in
    // the same code as a number typed at the first question.
    if (keyword == QLatin1String("Scale")) {
        for (;;) {
            typed = run.Ask(tr("Enter a scale factor (nX or nXP): "));
            if (typed.isEmpty())
                return;
            if (ParseZoomScale(typed, factor, scale))
                break;
            run.Say(tr("Requires a positive number, or one followed by X or XP."));
        }
    } else if (keyword.isEmpty() && !ParseZoomScale(typed, factor, scale)) {
        run.Say(tr("Invalid option keyword."));
        return;
    }
    // Only nXP needs an absolute height, taken about the present target.
    if (scale == ZoomScale::Paper) {
        const double height = zoomHeight(run, view, factor, scale, false);
        if (height <= 0)
            return;
        rememberView(run, view);
        ShowCentered(view, view->target(), height);
        viewChanged(run, view);
        return;
    }
    if (keyword == QLatin1String("Previous")) {
        // The view being left is not remembered here; if it were, the next Previous could return
        // to it instead of going further back.
        if (!KrRestoreRememberedView(run.document, view)) {
            run.Say(tr("No previous view is saved."));
            return;
        }
        viewChanged(run, view);
        return;
    }
    if (keyword == QLatin1String("Window")) {
        OdGePoint3d first, second;
        if (!run.AskPoint(tr("Specify first corner: "), first) ||
            !run.AskCorner(tr("Specify opposite corner: "), first, second))
            return;
        // The corners are picked in world coordinates, but zoomWindow wants the view's own plane.
        // In a turned or tilted view, untransformed points would frame the wrong area.
        const OdGeMatrix3d toEye = view->viewingMatrix();
        const OdGePoint3d a = toEye * first;
        const OdGePoint3d b = toEye * second;
        rememberView(run, view);
        // A window without size changes nothing, so the entry just added is taken off; otherwise
        // the next Previous would seem to do nothing.
        if (!view->zoomWindow(OdGePoint2d(a.x, a.y), OdGePoint2d(b.x, b.y))) {
            KrDropRememberedView(run.document);
            run.Say(tr("The window has no size."));
            return;
        }
        viewChanged(run, view);
        return;
    }
    // All, Extents, Fit, In, Out and the plain or nX factors arrive here, with no more questions
    // to ask.
    rememberView(run, view);
    if (keyword == QLatin1String("All") || keyword == QLatin1String("Extents") || keyword == QLatin1String("Fit")) {
        if (!zoomToDrawing(view)) {
            KrDropRememberedView(run.document);
            run.Say(tr("The drawing shows nothing to zoom to."));
            return;
        }
    } else if (keyword == QLatin1String("In")) {
        // A factor above 1 magnifies: 2 shows half the height, 0.5 twice the height.
        view->zoom(2.0);
    } else if (keyword == QLatin1String("Out")) {
        view->zoom(0.5);
    } else {
        // The suffix no longer matters here: "2" and "2x" zoom alike.
        view->zoom(factor);
    }
    viewChanged(run, view);
}

void panCommand(const Run& run)
{
    OdGsView* view = viewOf(run);
    if (!view)
        return;
    OdGePoint3d base, second;
    if (!run.AskPoint(tr("Specify base point or displacement: "), base))
        return;
    OdGeVector3d move;
    // Without a second point the first one is read as a vector from the origin: base (3,4,0) alone
    // moves the drawing as far as base (1,1,0) with second point (4,5,0).
    if (run.AskPoint(tr("Specify second point or <use first point as displacement>: "), second))
        move = second - base;
    else
        move = base - OdGePoint3d(0, 0, 0);
    rememberView(run, view);
    // The drawing moves by the vector: the camera the other way.
    view->pan(-move);
    viewChanged(run, view);
}

// The camera does not move, so nothing is added to the remembered views.
void regenCommand(const Run& run)
{
    OdGsView* view = viewOf(run);
    if (!view)
        return;
    run.Say(tr("Regenerating model."));
    view->invalidate();
    run.document->RefreshDevice();
    run.document->Redraw();
}

// How smooth circles and arcs are drawn in the active viewport: the
// answer to the question of all viewports (taken, the active one is what
// this drawing has), then the number of sides from 1 to 20000.
void displayQualityCommand(const Run& run)
{
    OdDbDatabasePtr database = run.document ? run.document->GetDatabase() : OdDbDatabasePtr();
    if (!database)
        return;
    run.AskKeyword(tr("Apply to the active viewport? [Yes/No] <Yes>:"), {QStringLiteral("Yes"), QStringLiteral("No")},
                   QStringLiteral("Yes"));
    for (;;) {
        const QString answer = run.Ask(tr("Enter the number of circle sides (1-20000) <1000>:"));
        bool ok = answer.isEmpty();
        // Enter stands for 1000. Text that is no integer, or too large for one, clears `ok` and is
        // asked for again.
        const int sides = ok ? 1000 : answer.toInt(&ok);
        if (!ok || sides < 1 || sides > 20000) {
            run.Say(tr("Requires an integer between 1 and 20000."));
            continue;
        }
        OdDbObjectPtr table = database->getViewportTableId().openObject(OdDb::kForRead);
        const OdDbSymbolTable* vports = OdDbSymbolTable::cast(table.get());
        const OdDbObjectId active = vports ? vports->getAt(OdString("*Active")) : OdDbObjectId();
        table.release();
        if (active.isNull())
            return;
        OdDbObjectPtr record = active.openObject(OdDb::kForWrite);
        // The range check above keeps the number within 16 bits, so the cast loses nothing.
        if (auto* viewport = OdDbViewportTableRecord::cast(record.get()))
            viewport->setCircleSides(OdUInt16(sides));
        record.release();
        // The number is stored in the drawing by now and stays there even when there is no view to
        // refresh.
        if (OdGsView* view = viewOf(run))
            view->invalidate();
        run.document->Redraw();
        return;
    }
}

// --- undo ---------------------------------------------------------------------------

CKrDatabase* undoDatabase(const Run& run)
{
    // Throws instead of answering null, so the undo commands use the result without a test.
    CKrDatabase* database = DatabaseOf(run.document);
    if (!database)
        throw OdError(eNotApplicable, OdString("The document has no drawing"));
    return database;
}

// UNDOCTL: bit 1 undo is on, bit 2 only the last command can be undone
// (Control One), bit 8 a group is open (the database's answer).
constexpr OdInt16 kUndoOn = 1;
constexpr OdInt16 kUndoOne = 2;

bool undoIsOn(const Run& run, CKrDatabase* database)
{
    if (database->getUNDOCTL() & kUndoOn)
        return true;
    run.Say(tr("Undo is switched off (UNDO Control All switches it on)."));
    return false;
}

// An open group ends (all its levels): what it holds becomes one step.
void endGroup(CKrDatabase* database)
{
    // Groups can be nested and each call ends one level, hence the loop.
    while (database->isUndoBlockStarted())
        database->endUndoBlock();
}

// Shared by U and UNDO with a number.
void undoSteps(const Run& run, int count)
{
    CKrDatabase* database = undoDatabase(run);
    if (!undoIsOn(run, database))
        return;
    endGroup(database);
    int done = 0;
    // `done` counts the steps really undone: asking for 5 with 3 in the history leaves it at 3,
    // with the message. At 0 the display is left alone.
    for (; done < count; ++done) {
        if (!database->hasUndo() || !database->undo()) {
            run.Say(tr("Everything has been undone"));
            break;
        }
    }
    if (done > 0) {
        ShowCurrentLayout(run.document);
        run.document->Redraw();
    }
}

void undoBack(const Run& run, CKrDatabase* database)
{
    // Without a mark, going back runs to the start of the history, so the user is asked first. The
    // open group is ended only after that, so No leaves it open.
    if (!database->hasUndoMark()) {
        const QString answer = run.AskKeyword(tr("This will undo everything. OK? [Yes/No] <Y>: "),
                                              {QStringLiteral("Yes"), QStringLiteral("No")}, QStringLiteral("Yes"));
        if (answer == QLatin1String("No"))
            return;
    }
    endGroup(database);
    if (database->undoBack())
        run.Say(tr("Mark encountered"));
    else
        run.Say(tr("Everything has been undone"));
    ShowCurrentLayout(run.document);
    run.document->Redraw();
}

void undoControl(const Run& run, CKrDatabase* database)
{
    const QString choice = run.AskKeyword(tr("Enter an UNDO control option [All/None/One] <All>: "),
                                          {QStringLiteral("All"), QStringLiteral("None"), QStringLiteral("One")},
                                          QStringLiteral("All"));
    const OdInt16 control = database->getUNDOCTL();
    if (choice == QLatin1String("All")) {
        // From 3 (on, last command only) this gives 1. All returns here and keeps the history,
        // unlike the other two choices.
        database->setUNDOCTL(OdInt16((control | kUndoOn) & ~kUndoOne));
        return;
    }
    // None and One end any group and forget what could be undone.
    endGroup(database);
    if (choice == QLatin1String("None"))
        database->setUNDOCTL(OdInt16(control & ~(kUndoOn | kUndoOne)));
    else
        database->setUNDOCTL(OdInt16(control | kUndoOn | kUndoOne));
    database->clearUndo();
}

void undoCommand(const Run& run)
{
    CKrDatabase* database = undoDatabase(run);
    // Both bits are needed: 3 is Control One, but 2 alone is undo switched off.
    const bool one = (database->getUNDOCTL() & (kUndoOn | kUndoOne)) == (kUndoOn | kUndoOne);
    // With Control One only the last command can be undone: no groups and
    // no marks.
    const QStringList keywords = one ? QStringList{QStringLiteral("Control")}
                                     : QStringList{QStringLiteral("Control"), QStringLiteral("BEgin"),
                                                   QStringLiteral("End"), QStringLiteral("Mark"),
                                                   QStringLiteral("Back")};
    const QString prompt = one ? tr("Enter the number of operations to undo or [Control] <1>: ")
                               : tr("Enter the number of operations to undo or [Control/BEgin/End/Mark/Back] <1>: ");
    // A count that is no positive whole number is refused and asked again.
    QString typed;
    QString keyword;
    for (;;) {
        // Cleared on each pass, so a refused answer cannot be taken for the count when Enter
        // follows.
        typed.clear();
        keyword = run.AskKeyword(prompt, keywords, QString(), &typed);
        bool whole = true;
        if (keyword.isEmpty() && !typed.isEmpty() && !(typed.toInt(&whole) >= 1 && whole))
            run.Say(tr("Requires a positive whole number or an option keyword."));
        else
            break;
    }
    // Comes before the test for undo being on, because Control is the way to switch it on again.
    if (keyword == QLatin1String("Control")) {
        undoControl(run, database);
        return;
    }
    // Keywords only: for a count undoSteps makes this test itself, and the message would otherwise
    // appear twice.
    if (!keyword.isEmpty() && !undoIsOn(run, database))
        return;
    if (keyword == QLatin1String("BEgin")) {
        // A group begun while one is open ends that one first.
        endGroup(database);
        // The group stays open after this command, until End, another BEgin, an undo or a Control
        // choice of None or One ends it.
        database->startUndoBlock();
        return;
    }
    if (keyword == QLatin1String("End")) {
        if (!database->isUndoBlockStarted())
            run.Say(tr("No undo group is open."));
        endGroup(database);
        return;
    }
    if (keyword == QLatin1String("Mark")) {
        if (database->isUndoBlockStarted()) {
            run.Say(tr("A mark is not set inside a group (UNDO End ends it)."));
            return;
        }
        database->setUndoMark();
        return;
    }
    if (keyword == QLatin1String("Back")) {
        undoBack(run, database);
        return;
    }
    // The loop above let through only positive whole numbers or Enter, which means one step. With
    // Control One a typed 5 is still cut to 1.
    const int count = typed.isEmpty() ? 1 : typed.toInt();
    undoSteps(run, one ? 1 : count);
}

void uCommand(const Run& run)
{
    undoSteps(run, 1);
}

void redoCommand(const Run& run)
{
    CKrDatabase* database = undoDatabase(run);
    if (!database->hasRedo()) {
        run.Say(tr("Nothing to redo"));
        return;
    }
    database->redo();
    ShowCurrentLayout(run.document);
    run.document->Redraw();
}

// Brings back the entities the last erasing command removed (the
// drawing's recently-erased list).
void undeleteCommand(const Run& run)
{
    CKrDatabase* database = undoDatabase(run);
    CKrRecentlyErased* erased = database->GetRecentlyErased();
    // A copy, because the list is cleared before the loop goes through the ids.
    const std::vector<OdDbObjectId> ids = erased ? erased->GetIds() : std::vector<OdDbObjectId>();
    // What is brought back once is forgotten (a second UNDELETE finds
    // nothing).
    if (erased)
        erased->Clear();
    int restored = 0;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        // The last argument lets an erased object be opened; without it these entities could not
        // be reached. Those that fail to open are skipped and not counted.
        if (id.isNull() || id.openObject(object, OdDb::kForWrite, true) != eOk || !object)
            continue;
        // erase(false) takes the erasure back.
        if (object->erase(false) == eOk)
            ++restored;
    }
    if (restored == 0) {
        run.Say(tr("Nothing to undelete"));
        return;
    }
    run.Say(restored == 1 ? tr("1 found") : tr("%1 found").arg(restored));
    run.document->Redraw();
}

} // namespace

namespace KrExt {
void AddViewCommands(std::vector<OdEdCommandPtr>& commands)
{
    // Views change, the pickfirst set and its grips stay.
    const OdInt32 keeps = OdEdCommand::kKeepPickset;
    // ZOOM and PAN may run inside another command; REGEN and DISPLAYQUALITY may not.
    commands.push_back(MakeCommand("ZOOM", zoomCommand, OdEdCommand::kTransparent | keeps));
    commands.push_back(MakeCommand("PAN", panCommand, OdEdCommand::kTransparent | keeps));
    commands.push_back(MakeCommand("REGEN", regenCommand, keeps));
    commands.push_back(MakeCommand("DISPLAYQUALITY", displayQualityCommand, keeps));
}

void AddUndoCommands(std::vector<OdEdCommandPtr>& commands)
{
    // Undoing is no step of its own.
    commands.push_back(MakeCommand("UNDO", undoCommand, OdEdCommand::kNoUndoMarker));
    commands.push_back(MakeCommand("U", uCommand, OdEdCommand::kNoUndoMarker));
    commands.push_back(MakeCommand("REDO", redoCommand, OdEdCommand::kNoUndoMarker));
    // Unlike the three above, this one changes the drawing as an ordinary command and carries no
    // flag against an undo marker.
    commands.push_back(MakeCommand("_UNDELETE", undeleteCommand, OdEdCommand::kNoFlags, "UNDELETE"));
}

void ForgetViews(CKrDocument* document)
{
    KrForgetRememberedViews(document);
}
} // namespace KrExt
