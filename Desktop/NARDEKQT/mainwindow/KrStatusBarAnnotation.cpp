// The status bar's annotation area: the menu the annotation button pops up
// (the drawing's annotation scales and the annotation switches), the
// choice of a scale and the current scale's label.
#include "KrAnnotationScaleList.h"
#include "KrCommandList.h"
#include "KrCommandExpression.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrDrawingQueries.h"
#include "KrHostAppServices.h"
#include "KrObjectAnnotationContext.h"
#include "KrSelectionSet.h"
#include "KrStatusBar.h"
#include "KrStatusBarVariables.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbScale.h"
#include "OdError.h"
#include "OdSysVarDict.h"
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QWidgetAction>
#include <QWidgetItem>
#include <cmath>
#include <vector>

namespace {
// Translation context of every text this file shows; it has to equal the context given in the
// QT_TRANSLATE_NOOP marks below, or the lookup misses and the menu shows the untranslated source
// text.
const char* const kContext = "CKrStatusBarImpl";

// Translates at the moment of the call, so a menu that is rebuilt picks up the language installed
// then.
QString annotationTr(const char* text) { return QCoreApplication::translate(kContext, text); }

// A failure inside a handler is told on the command line; it never leaves
// the slot (the event loop would end the program).
template <class F>
void annotationGuarded(F&& body)
{
    // Filled only by a catch branch; a body that succeeds returns from inside the try and never
    // reaches the report below.
    QString what;
    try {
        body();
        return;
    } catch (const OdError& error) {
        what = QString(error.description());
    } catch (const std::exception& error) {
        what = QString::fromLocal8Bit(error.what());
    } catch (...) {
        what = QStringLiteral("Unknown error");
    }
    // Without system services the message is dropped, but the exception still ends here.
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandLine(CKrString(what), KrStatusBarVariables::ActiveDocument());
}

// The object of the selection as an entity; anything else is refused.
OdDbObjectPtr annotationEntity(const OdDbObjectId& id, OdDb::OpenMode mode)
{
    // An id that opens to nothing gives back a null pointer instead of an error. Callers cast the
    // result with dynamic_cast, which turns null into null, so they skip such an entry like any
    // object that is not a viewport.
    OdDbObjectPtr object = id.openObject(mode);
    if (object.isNull())
        return object;
    if (!dynamic_cast<OdDbEntity*>(object.get()))
        throw OdError(eNotThatKindOfClass, OdString("The selection holds an object that is not an entity"));
    return object;
}

// The name of a scale, or an empty string for a null pointer, so callers need not test the scale
// first.
OdString annotationScaleName(const OdDbAnnotationScalePtr& scale)
{
    OdString name;
    if (scale)
        scale->getName(name);
    return name;
}

// The name held by the drawing's CANNOSCALE. The read-out falls back to it wherever no viewport
// supplies a scale of its own. The database must not be null.
OdString currentScaleName(OdDbDatabase* database)
{
    return annotationScaleName(database->getCANNOSCALE());
}

// A drawing variable of the annotation switches; the fallback when the
// drawing does not know it.
int annotationDbInt(OdDbDatabase* database, const char* name, int fallback)
{
    // The dictionary is asked first only to learn whether the variable exists; the number itself
    // is read by DbInt. Both a null value and an OdError lead to the fallback, so building the
    // menu goes on for a drawing that lacks the variable.
    try {
        const OdResBufPtr value = odSysVarDictionary()->getValue(database, OdString(name));
        return value ? KrStatusBarVariables::DbInt(database, name) : fallback;
    } catch (const OdError&) {
        return fallback;
    }
}

// The drawing's linear precision, used when the label's scale text is formed; 4 when the header
// does not have the variable.
int annotationLuprec(OdDbDatabase* database)
{
    const OdString key("LUPREC");
    return database->hasHeaderVar(key) ? int(database->headerVar(key)->getInt16()) : 4;
}

// Posts two cancel markers, the texts and the value (when given), ended:
// the annotation command's list. Scale names come from drawings of any
// origin: they travel with the literal mark, taken as typed and never
// evaluated.
void annotationPost(const QStringList& texts, const OdInt32* value)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    const OdResBufPtr head = KrCommandList(2, texts, value);
    CKrExpressionParserData data;
    data.setFlag(1, 1);
    data.setFlag(8, 1);
    data.SetLiteral(true);
    services->SendCommandArgs(&data, head);
}

// Names the coming undo step. A database that is not a CKrDatabase is left alone, and the scale
// change goes on without a name.
void annotationUndoName(OdDbDatabase* database)
{
    if (auto* program = dynamic_cast<CKrDatabase*>(database))
        program->RecordUndoName(CKrString(QStringLiteral("VIEWPORT SCALE")));
}

// Whether the viewport may take a scale: it exists and is not locked.
bool annotationViewportOpen(const OdDbObjectId& id)
{
    // A null id is never opened. A null object, an object of another class and a locked viewport
    // all answer false.
    const OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObject();
    const auto* viewport = dynamic_cast<const OdDbViewport*>(object.get());
    return viewport && !viewport->isLocked();
}
} // namespace

// ---------------------------------------------------------------------------
// The current scale

CKrString CKrStatusBarImpl::GetCurrentAnnotationScaleText()
{
    // Works down from the simplest case: no drawing gives an empty text, the model layout gives
    // CANNOSCALE's name, and a sheet gives the scale of the viewport worked in or of the selected
    // ones. The result is also what the scale list receives as its current entry.
    CKrDocument* document = KrStatusBarVariables::ActiveDocument();
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (!database)
        return CKrString();
    OdDbDatabase* db = database.get();
    if (KrIsModelLayoutActive(db))
        return CKrString(QString(currentScaleName(db)));

    // The scale to show, and the name and value of the annotation scale that goes with it. Each
    // path that reaches the formatting at the end has set all three from a viewport; the others
    // return early.
    double s = 1.0;
    OdString name;
    double value = 1.0;
    if (KrIsModelSpaceActive(db)) {
        // Inside a viewport of the sheet: its scale when it has an
        // annotation scale.
        const OdDbObjectPtr object = KrGetActiveViewportId(db).openObject();
        const auto* viewport = dynamic_cast<const OdDbViewport*>(object.get());
        const OdDbAnnotationScalePtr scale =
            viewport ? OdDbAnnotationScale::of(viewport->annotationScaleId()) : OdDbAnnotationScalePtr();
        if (!scale)
            return CKrString(QString(currentScaleName(db)));
        // The viewport's own custom scale and the value of its annotation scale are kept apart,
        // since the two can differ; the formatting gets both.
        s = viewport->customScale();
        name = scale->name();
        value = scale->scale();
    } else {
        // On the sheet: the selected viewports' common scale.
        CKrSelectionSet* selection = document->GetSelectionSet();
        // Tells "no viewport selected" from a viewport whose scale happens to be 1.0; without it
        // the starting values would be shown as if they were real.
        bool found = false;
        for (int i = 0; selection && i < selection->GetCount(); ++i) {
            const OdDbObjectPtr object = annotationEntity(selection->GetAt(i), OdDb::kForRead);
            const auto* viewport = dynamic_cast<const OdDbViewport*>(object.get());
            if (!viewport)
                continue;
            // The first viewport sets the reference that the later ones are compared with. One
            // without an annotation scale still counts, with an empty name and the value 1.0.
            if (!found) {
                found = true;
                s = viewport->customScale();
                const OdDbAnnotationScalePtr scale = OdDbAnnotationScale::of(viewport->annotationScaleId());
                name = scale ? scale->name() : OdString();
                value = scale ? scale->scale() : 1.0;
            } else if (std::fabs(viewport->customScale() - s) > 1e-6) {
                // One differing viewport settles the answer, so the rest are not looked at. Only
                // custom scales are compared: 0.02 and 0.01 differ by 0.01 and vary, while 0.02
                // and 0.0200005 differ by 0.0000005 and count as equal.
                return CKrString(CKrAnnotationScaleLabel::Varies());
            }
        }
        if (!found)
            return CKrString(QString(currentScaleName(db)));
    }
    // Pairs each scale name of the drawing with its numeric value, so that the formatting can
    // weigh the viewport's scale against the drawing's list.
    QVector<QPair<QString, double>> listed;
    const CKrObjectAnnotationContext context(db);
    for (const CKrString& scaleName : context.GetScales(0))
        listed.append({scaleName, CKrObjectAnnotationContext::GetScaleValue(db, scaleName)});
    return CKrString(CKrAnnotationScaleLabel::ScaleText(s, listed, name, value, annotationLuprec(db)));
}

// Forwards the list's signal to the label's control, and does nothing while that control has not
// been made.
void CKrStatusBarImpl::onUpdateScaleValue(const QString& value)
{
    if (m_annotationScaleLabelControl)
        m_annotationScaleLabelControl->onUpdateScaleValue(value);
}

// ---------------------------------------------------------------------------
// The list

void CKrQtWidgetAnnotationScaleList::FillScales()
{
    // Gathers the names for the list from the active document; without a drawing the list stays as
    // it is. An OdError from reading the selection passes through to the guard around the popup.
    CKrDocument* document = KrStatusBarVariables::ActiveDocument();
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (!database)
        return;
    const QString current = CKrStatusBarImpl::GetCurrentAnnotationScaleText();
    QStringList names;
    const CKrObjectAnnotationContext context(database.get());
    for (const CKrString& name : context.GetScales(0))
        names << name;
    // The current scale of an external reference is listed even while the
    // references' scales are not.
    if (current.contains(QLatin1String("_XREF")) && !CKrObjectAnnotationContext::IsXrefScalesIncluded())
        names << current;
    // The last argument is true for every sheet layout, also while working inside one of its
    // viewports, and false on the model layout.
    FillScaleNames(names, current, !KrIsModelLayoutActive(database.get()));
}

// Applies a choice in one of three ways, by where the user works: the variable on the model
// layout, the active viewport inside a sheet, or the selected viewports on the sheet. It may
// throw, so handlers reach it through KrAnnotationChooseScaleGuarded.
void CKrQtWidgetAnnotationScaleList::ChooseScale(const QString& name, bool fit)
{
    CKrDocument* document = KrStatusBarVariables::ActiveDocument();
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (!database)
        return;
    OdDbDatabase* db = database.get();
    // Decides whether CANNOSCALE is posted at the end; each branch below settles it for its own
    // case.
    bool setVariable = false;
    if (KrIsModelLayoutActive(db)) {
        setVariable = true;
    } else if (KrGetActiveBlockId(db) == db->getModelSpaceId()) {
        // Inside a viewport of the sheet: the viewport takes the scale.
        OdDbObjectPtr object = KrGetActiveViewportId(db).openObject(OdDb::kForWrite);
        auto* viewport = dynamic_cast<OdDbViewport*>(object.get());
        if (!viewport)
            throw OdError(eNotThatKindOfClass, OdString("The active viewport is not a viewport"));
        // Scale to fit has no named scale behind it, so the flag stays false and CANNOSCALE is not
        // posted. The selection is cleared in this case only.
        if (fit) {
            annotationUndoName(db);
            viewport->setStandardScale(OdDbViewport::kScaleToFit);
            if (CKrSelectionSet* selection = document->GetSelectionSet())
                selection->Clear();
        } else {
            // A block that is already open is ended first, so that this change starts a block of
            // its own instead of joining the earlier one.
            if (KrIsUndoBlockStarted(db))
                db->endUndoBlock();
            annotationUndoName(db);
            db->startUndoBlock();
            // The viewport is changed directly, while the variable follows through the command
            // posted below; the undo block started above is ended after that post.
            viewport->setCustomScale(CKrObjectAnnotationContext::GetScaleValue(db, CKrString(name)));
            setVariable = true;
        }
    } else {
        // On the sheet: every selected viewport takes the scale. The whole
        // selection is looked at first, so that an object that is no entity
        // leaves every viewport as it was.
        std::vector<OdDbObjectId> viewports;
        // This first pass opens the objects for reading and only collects ids. An entity that is
        // not a viewport is passed over, whereas an object that is no entity throws before
        // anything is written.
        CKrSelectionSet* selection = document->GetSelectionSet();
        for (int i = 0; selection && i < selection->GetCount(); ++i) {
            const OdDbObjectPtr object = annotationEntity(selection->GetAt(i), OdDb::kForRead);
            if (dynamic_cast<const OdDbViewport*>(object.get()))
                viewports.push_back(selection->GetAt(i));
        }
        annotationUndoName(db);
        // Assumes that no viewport is selected, in which case the choice goes to CANNOSCALE. The
        // loop clears the flag at the first viewport it handles, so with viewports selected the
        // variable is left alone.
        setVariable = true;
        // Looked up once for the whole selection. With fit the name is not looked up and the
        // pointer stays null.
        const OdDbAnnotationScalePtr scale = fit ? OdDbAnnotationScalePtr()
                                                 : CKrObjectAnnotationContext::GetByName(db, CKrString(name));
        for (const OdDbObjectId& id : viewports) {
            OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
            auto* viewport = dynamic_cast<OdDbViewport*>(object.get());
            if (!viewport)
                continue;
            if (fit) {
                viewport->setStandardScale(OdDbViewport::kScaleToFit);
            } else if (scale) {
                // The id and the custom scale are set together, so the viewport's zoom agrees with
                // the annotation scale it names.
                viewport->setAnnotationScaleId(scale->scaleId());
                viewport->setCustomScale(scale->scale());
            }
            setVariable = false;
        }
    }
    if (setVariable) {
        // The variable is changed by a posted command, not by a setter; the name travels as
        // literal text, so a scale name with special characters is not evaluated.
        annotationPost({QStringLiteral("_ANNOTATIVEINTERNAL"), QStringLiteral("CANNOSCALE"), name}, nullptr);
        if (KrIsUndoBlockStarted(db))
            db->endUndoBlock();
    }
}

// ---------------------------------------------------------------------------
// The menu

void CKrStatusBarImpl::BuildAnnotationMenu()
{
    // Rebuilt from scratch before each popup, so the entries and check marks reflect the drawing,
    // selection and variables of that moment. Without a document the menu keeps its old content;
    // with a document but no database it still gets the entries that need no scale list.
    CKrDocument* document = KrStatusBarVariables::ActiveDocument();
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (!document || !m_annotationMenu)
        return;
    m_annotationMenu->clear();
    // The scale action's parent is the bar, not the menu, so clearing the menu only removes it. It
    // has to be deleted here, which also deletes its list widget, or one would pile up with each
    // popup.
    delete m_scaleListAction;
    m_scaleListAction = nullptr;
    OdDbDatabase* db = database.get();

    // Whether a scale can be chosen now: always on the model layout, on a sheet with an unlocked
    // viewport selected, and inside a viewport only when that one is not locked. It governs both
    // the list and the reference scales' switch.
    bool offered = false;
    if (!db || KrIsModelLayoutActive(db)) {
        offered = db != nullptr;
    } else if (!KrIsModelSpaceActive(db)) {
        // On the sheet: while an unlocked viewport is selected.
        CKrSelectionSet* selection = document->GetSelectionSet();
        // Stops at the first unlocked viewport; one is enough, even when locked ones are selected
        // as well.
        for (int i = 0; selection && i < selection->GetCount() && !offered; ++i) {
            const OdDbObjectPtr object = annotationEntity(selection->GetAt(i), OdDb::kForRead);
            const auto* viewport = dynamic_cast<const OdDbViewport*>(object.get());
            offered = viewport && !viewport->isLocked();
        }
    } else {
        offered = annotationViewportOpen(KrGetActiveViewportId(db));
    }

    if (offered) {
        // The action takes ownership of its default widget, so the list lives exactly as long as
        // the action.
        m_scaleListAction = new QWidgetAction(this);
        auto* list = new CKrQtWidgetAnnotationScaleList(this);
        m_scaleListAction->setDefaultWidget(list);
        connect(list, &CKrQtWidgetAnnotationScaleList::signal_actionWidgetHoverd, this,
                &CKrStatusBarImpl::OnActionWidgetHoverd);
        connect(list, &CKrQtWidgetAnnotationScaleList::signal_itemclicked, this,
                &CKrStatusBarImpl::OnListWidgetItemClicked);
        connect(list, &CKrQtWidgetAnnotationScaleList::signal_updateScaleValue, this,
                &CKrStatusBarImpl::onUpdateScaleValue);
        // The same kind of number as the other entries carry. OnActionWidgetHoverd finds the
        // action by it, so each entry needs its own value.
        m_scaleListAction->setData(int(CKrQtWidgetAnnotationScaleList::ScaleList));
        m_annotationMenu->addAction(m_scaleListAction);
        list->FillScales();
    }

    // Adds one entry. The kind stored as its data is what OnAnnotationActionClicked switches on,
    // so a new entry needs a case there too. The text must be marked for translation at the call,
    // as the translator tools cannot see it in here.
    const auto entry = [this](const char* text, int kind, bool checkable, bool checked) {
        QAction* action = m_annotationMenu->addAction(annotationTr(text));
        action->setToolTip(annotationTr(text));
        action->setData(kind);
        action->setCheckable(checkable);
        action->setChecked(checked);
        return action;
    };
    entry(QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Scale list..."), CKrQtWidgetAnnotationScaleList::EditScaleList,
          false, false);
    if (offered)
        entry(QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Display reference scales"),
              CKrQtWidgetAnnotationScaleList::XrefScales, true, CKrObjectAnnotationContext::IsXrefScalesIncluded());
    m_annotationMenu->addSeparator();
    CKrHostAppServices* host = KrStatusBarVariables::Host();
    // Host variables: without a host the entry is still shown, but unchecked, and a click on it
    // does nothing.
    entry(QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Show all annotation representations for selected entity"),
          CKrQtWidgetAnnotationScaleList::SelectionDisplay, true, host && host->getSELECTIONANNODISPLAY() != 0);
    // The check mark is the reverse of the variable: "current scale only" is on when
    // ANNOALLVISIBLE is 0. The fallback 1 therefore leaves the entry unchecked for a drawing
    // without the variable.
    entry(QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Show annotation entities for current scale only"),
          CKrQtWidgetAnnotationScaleList::AllVisible, true, db && annotationDbInt(db, "ANNOALLVISIBLE", 1) == 0);
    // The sign carries the on or off state, so a negative value such as -4 shows as unchecked.
    entry(QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Automatically add scale to annotative entities"),
          CKrQtWidgetAnnotationScaleList::AutoScale, true, host && host->getANNOAUTOSCALE() > 0);
}

QPoint CKrStatusBarImpl::GetAnnotationMenuPosition() const
{
    // The item's geometry is in the coordinates of the button's parent; taking off the button's
    // position makes it local to the button, as mapToGlobal expects.
    const QWidgetItem item(m_annotationButton);
    const QRect r = item.geometry().translated(-m_annotationButton->pos());
    QPoint p = m_annotationButton->mapToGlobal(r.topLeft());
    const QSize m = m_annotationMenu->sizeHint();
    QScreen* screen = QGuiApplication::screenAt(m_annotationButton->mapToGlobal(QPoint(0, 0)));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 0;
    // With the button's top at 1000, a height of 24, a menu 200 high and 1040 available, the sum
    // 1224 is too large and the menu opens at 800, above the button. With the top at 100 the sum
    // is 324 and it opens below, at 124.
    const int y = p.y() + r.height() + m.height() > available ? p.y() - m.height() : p.y() + r.height();
    if (m_annotationButton->layoutDirection() == Qt::RightToLeft)
        p.rx() += r.width() - m.width();
    const int x = p.x() + m.width() - m_annotationButton->sizeHint().width();
    return QPoint(x, y);
}

void CKrStatusBarImpl::popupAnnotationScaleListWidget()
{
    // Only a button that has just gone down opens the menu; the change back to unchecked ends
    // here.
    if (!m_annotationButton || !m_annotationButton->isChecked())
        return;
    annotationGuarded([this] {
        // The content has to come first, because the position is computed from the menu's size
        // hint.
        BuildAnnotationMenu();
        m_annotationMenu->adjustSize();
        m_annotationMenu->popup(GetAnnotationMenuPosition());
    });
    // Cleared even when building the menu failed. From now on hiding the menu releases the button,
    // see OnAnnotationMenuHide.
    m_annotationButtonPressed = false;
}

// Brings the button back up when the menu goes away, except while the pressed flag is set, when
// the button keeps its state.
void CKrStatusBarImpl::OnAnnotationMenuHide()
{
    if (m_annotationButtonPressed || !m_annotationButton)
        return;
    // Without the blocker, unchecking the button would send its signals and run the handlers
    // connected to them.
    const QSignalBlocker blocker(m_annotationButton);
    m_annotationButton->setChecked(false);
}

// A click inside an embedded widget does not trigger a menu action, so the menu is closed by hand.
void CKrStatusBarImpl::OnListWidgetItemClicked()
{
    if (m_annotationMenu)
        m_annotationMenu->hide();
}

// Makes the menu's highlight follow the mouse over the embedded list. It relies on sender(), so it
// has an effect only when called through a signal of a widget whose parent is a menu.
void CKrStatusBarImpl::OnActionWidgetHoverd(int actionType)
{
    // The list sits in the menu (its parent) while the menu shows it.
    auto* from = qobject_cast<QWidget*>(sender());
    auto* menu = from ? qobject_cast<QMenu*>(from->parentWidget()) : nullptr;
    if (!menu || !m_annotationMenu)
        return;
    m_annotationMenu->hideTearOffMenu();
    QAction* found = nullptr;
    // Separators carry no data; an invalid value would convert to 0 and could pass for a kind,
    // hence the validity test.
    for (QAction* action : m_annotationMenu->actions())
        if (action->data().isValid() && action->data().toInt() == actionType) {
            found = action;
            break;
        }
    if (!found)
        return;
    // For an ordinary entry the keyboard focus goes to the menu; while the list's own action is
    // the one hovered, the focus is not moved.
    if (found != m_scaleListAction)
        m_annotationMenu->setFocus();
    m_annotationMenu->setActiveAction(found);
    found->hover();
}

// Carries out an entry by the kind in its data. The variables are read again at the click and
// changed through posted commands, so the check mark is not adjusted here but comes out right at
// the next rebuild.
void CKrStatusBarImpl::OnAnnotationActionClicked(QAction* action)
{
    if (!action)
        return;
    annotationGuarded([action] {
        const int kind = action->data().toInt();
        CKrHostAppServices* host = KrStatusBarVariables::Host();
        OdDbDatabase* db = KrStatusBarVariables::ActiveDatabase();
        switch (kind) {
        case CKrQtWidgetAnnotationScaleList::EditScaleList: {
            CKrSystemServices* services = GetKrSystemServices();
            if (!services)
                return;
            CKrExpressionParserData data;
            data.SetCommandLineText(false);
            OdResBufPtr chain = OdResBuf::newRb(kDxfText, OdString("_EDITSCALELIST"));
            // Closes the chain after the command name.
            chain->setNext(OdResBuf::newRb(kRtNone));
            services->SendCommandArgs(&data, chain);
            return;
        }
        case CKrQtWidgetAnnotationScaleList::SelectionDisplay: {
            if (!host)
                return;
            // Turns 0 or less into 1, and anything above into 0.
            const OdInt32 next = host->getSELECTIONANNODISPLAY() < 1 ? 1 : 0;
            annotationPost({QStringLiteral("_ANNOTATIVEINTERNAL"), QStringLiteral("SELECTIONANNODISPLAY")}, &next);
            return;
        }
        case CKrQtWidgetAnnotationScaleList::AllVisible: {
            if (!db)
                return;
            // The same fallback as in BuildAnnotationMenu, so the click flips the state that the
            // entry showed.
            const OdInt32 next = annotationDbInt(db, "ANNOALLVISIBLE", 1) < 1 ? 1 : 0;
            annotationPost({QStringLiteral("_ANNOTATIVEINTERNAL"), QStringLiteral("ANNOALLVISIBLE")}, &next);
            return;
        }
        case CKrQtWidgetAnnotationScaleList::AutoScale: {
            if (!host)
                return;
            const int current = host->getANNOAUTOSCALE();
            // Flipping the sign switches the feature while keeping its mode: 4 becomes -4 and the
            // next click restores 4. Zero has no sign to flip and starts at 1.
            const OdInt32 next = current == 0 ? 1 : -current;
            annotationPost({QStringLiteral("_ANNOTATIVEINTERNAL"), QStringLiteral("ANNOAUTOSCALE")}, &next);
            return;
        }
        case CKrQtWidgetAnnotationScaleList::XrefScales:
            // Changed directly, with no command posted; the next rebuild of the menu reads it for
            // the check mark and for the scales listed.
            CKrObjectAnnotationContext::SetXrefScalesIncluded(!CKrObjectAnnotationContext::IsXrefScalesIncluded());
            return;
        default:
            return;
        }
    });
}

// The list's choice, reported like the bar's handlers.
void KrAnnotationChooseScaleGuarded(const QString& name, bool fit)
{
    // Capturing by reference is fine because the body runs before this call returns.
    annotationGuarded([&] { CKrQtWidgetAnnotationScaleList::ChooseScale(name, fit); });
}
