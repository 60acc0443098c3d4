/*
 * Gives ribbon buttons a checked state read from the program and runs a command on a click. Clicks
 * enter through OnClick and state returns through the virtual UpdateCheckState, so a subclass
 * replaces just the part that differs. For toggles bound to the drawing, Invalidate queues a
 * refresh that ends in UpdateCheckState, while some events refresh at once. The variable toggle
 * reads its state in UpdateFromDatabase, which the view navigator overrides while inheriting the
 * click and most event handling.
 */
#include "KrRibbonToggleButtonImpl.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdDbDictionary.h"
#include "OdDxfCode.h"
#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdRxProtocolExtension.h"
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QMetaObject>

namespace KrRibbonToggleLocal {
CKrDocument* toggleActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    try {
        // A failure while looking up the document counts as no active document, so callers need
        // only test for null.
        return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

OdDbDatabase* toggleActiveDatabase()
{
    CKrDocument* document = toggleActiveDocument();
    return document ? document->GetDatabase().get() : nullptr;
}
} // namespace KrRibbonToggleLocal

using namespace KrRibbonToggleLocal;

// --- base -------------------------------------------------------------------------------------------

CKrRibbonToggleButtonBaseImpl::CKrRibbonToggleButtonBaseImpl(QWidget* parent) : CKrRibbonButtonImpl(parent)
{
    setCheckable(true);
}

void CKrRibbonToggleButtonBaseImpl::OnClick()
{
    KrRibbonGuarded([this] {
        ButtonClick();
        // Qt has already flipped a checkable button when it reports the click, so the state is
        // read again to show what the program really holds.
        UpdateCheckState();
    });
}

// --- plain toggle -----------------------------------------------------------------------------------

CKrRibbonToggleButtonImpl::CKrRibbonToggleButtonImpl(QWidget* parent) : CKrRibbonToggleButtonBaseImpl(parent) {}

void CKrRibbonToggleButtonImpl::OnClick()
{
    KrRibbonGuarded([this] {
        ButtonClick();
        UpdateCheckState();
        CKrRibbonItemEvent event;
        event.kind = 5;
        // The handler is called last, after the command was issued and the check state refreshed.
        ClickHandler().Call(static_cast<CKrRibbonToggleButton*>(this), event);
    });
}

void CKrRibbonToggleButtonImpl::SetControlId(const CKrString& id)
{
    // The id goes to the base first because UpdateCheckState reads it back to decide whether there
    // is a variable to mirror.
    CKrRibbonToggleButtonBaseImpl::SetControlId(id);
    KrRibbonGuarded([this] { UpdateCheckState(); });
}

void CKrRibbonToggleButtonImpl::UpdateCheckState()
{
    // The plain toggle mirrors a variable for this one control id; with another id, or without a
    // document, the checked state stays as it is.
    if (!toggleActiveDocument() || GetControlId() != CKrString(QStringLiteral("KrDgnOsnapToggleButton")))
        return;
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    OdResBufPtr value = host ? host->GetVariable(OdString("DGNOSNAP")) : OdResBufPtr();
    // A variable that cannot be found leaves the button alone; otherwise each value except 0
    // checks it.
    if (value.get())
        setChecked(value->getInt64() != 0);
}

void CKrRibbonToggleButtonImpl::showEvent(QShowEvent* event)
{
    KrRibbonGuarded([this] { UpdateCheckState(); });
    CKrRibbonToggleButtonBaseImpl::showEvent(event);
}

void CKrRibbonToggleButtonImpl::BindDefinition(CKrUIItemDefinition* definition)
{
    if (!definition)
        return;
    setText(definition->GetName());
    SetCommand(definition->GetCommand());
    SetHelpText(definition->GetDescription());
    // The style is read at the time of this call, so it has to be set before binding for the icon
    // to come in the right size. The icon is asked for by the width alone.
    const int style = CKrRibbonButtonBaseImpl::GetButtonStyle();
    const QSize size =
        style == 1 || style == 2 ? CKrUtils::GetRibbonBigButtonSize() : CKrUtils::GetRibbonSmallButtonSize();
    setIcon(definition->GetIcon(size.width()));
}

// --- toggle bound to the drawing ------------------------------------------------------------------

CKrRibbonToggleButtonUIControl::CKrRibbonToggleButtonUIControl(QWidget* parent)
    : CKrRibbonToggleButtonImpl(parent), CKrUIControl(nullptr, true)
{
}

void CKrRibbonToggleButtonUIControl::Invalidate()
{
    SetValid(false);
    SetUpdatePending(true);
    // Queued, so the refresh runs from the event loop after the current event handler has
    // returned. The slot is found by its name, which must therefore match the declaration under
    // public slots.
    QMetaObject::invokeMethod(this, "DoUpdateInternal", Qt::QueuedConnection);
}

void CKrRibbonToggleButtonUIControl::DoUpdateInternal()
{
    KrRibbonGuarded([this] {
        // Several invalidations in one turn queue several calls. The first one refreshes and
        // clears the pending flag, and the rest find it cleared and do nothing. While signals are
        // blocked the flag stays set.
        if (IsUpdatePending() && !signalsBlocked())
            UpdateInternal();
    });
}

void CKrRibbonToggleButtonUIControl::UpdateInternal()
{
    if (signalsBlocked())
        return;
    // The flags change only after the check state was read, so an exception from the read leaves
    // the button invalid and its refresh pending.
    UpdateCheckState();
    SetUpdatePending(false);
    SetValid(true);
}

// --- variable toggle ------------------------------------------------------------------------------

CKrSysVarRibbonToggleButton::CKrSysVarRibbonToggleButton(QWidget* parent, const OdString& variable,
                                                         const CKrString& checkedCommand,
                                                         const CKrString& uncheckedCommand)
    : CKrRibbonToggleButtonUIControl(parent), m_variable(variable), m_checkedCommand(checkedCommand),
      m_uncheckedCommand(uncheckedCommand)
{
}

void CKrSysVarRibbonToggleButton::UpdateCheckState()
{
    // The call is virtual: the view navigator's own UpdateFromDatabase runs here and in the event
    // handlers below.
    if (toggleActiveDocument())
        UpdateFromDatabase(toggleActiveDatabase());
}

void CKrSysVarRibbonToggleButton::UpdateFromDatabase(OdDbDatabase* database)
{
    if (!database)
        return;
    OdResBufPtr value;
    try {
        value = database->getSysVar(m_variable);
    } catch (...) {
        // A variable the drawing does not have leaves the state as it is.
        CKrUtils::Lippincott();
        return;
    }
    if (!value.get())
        return;
    // A switch, or a state whose value 1 is "on".
    const int type = value->restype();
    // A boolean is taken as it is, while an integer counts as on only at 1, so a value of 2 shows
    // the button up. Values of other types leave the state unchanged.
    if (type == 290)
        setChecked(value->getBool());
    else if (type == 70 || type == kRtShort || type == kRtLong)
        setChecked(value->getInt32() == 1);
}

void CKrSysVarRibbonToggleButton::OnClick()
{
    KrRibbonGuarded([this] {
        CKrDocument* document = toggleActiveDocument();
        if (!document || !document->GetDatabase().get())
            return;
        // The button has already taken its new state when the click arrives: pressing a raised
        // button makes isChecked true and runs the checked command. The state is not read back
        // here; the variable's change and the end of the command do that.
        if (CKrSystemServices* services = GetKrSystemServices())
            services->ExecuteExpression(isChecked() ? m_checkedCommand : m_uncheckedCommand);
    });
}

void CKrSysVarRibbonToggleButton::DocumentActivated(CKrDocument* document)
{
    CKrRibbonToggleButtonUIControl::DocumentActivated(document);
    // A null document passes a null database. The variable toggle then keeps its state, but the
    // view navigator still updates whether it is enabled.
    KrRibbonGuarded([&] { UpdateFromDatabase(document ? document->GetDatabase().get() : nullptr); });
}

void CKrSysVarRibbonToggleButton::headerSysVarChanged(const OdDbDatabase* database, const OdString& name)
{
    CKrRibbonToggleButtonUIControl::headerSysVarChanged(database, name);
    // Other variables do not touch the check state here, and the database comes from the event
    // rather than from the active document.
    if (name == m_variable)
        KrRibbonGuarded([&] { UpdateFromDatabase(const_cast<OdDbDatabase*>(database)); });
}

void CKrSysVarRibbonToggleButton::commandEnded(OdEdCommand* command, OdEdCommandContext* context)
{
    CKrRibbonToggleButtonUIControl::commandEnded(command, context);
    // Read again after each command, whichever it was, so a change that came without a variable
    // event still shows.
    KrRibbonGuarded([this] { UpdateCheckState(); });
}

// --- view navigator -------------------------------------------------------------------------------

CKrViewNavigatorRibbonToggleButton::CKrViewNavigatorRibbonToggleButton(QWidget* parent,
                                                                       const CKrString& checkedCommand,
                                                                       const CKrString& uncheckedCommand)
    : CKrSysVarRibbonToggleButton(parent, OdString(), checkedCommand, uncheckedCommand)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

CKrViewNavigatorRibbonToggleButton::~CKrViewNavigatorRibbonToggleButton()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void CKrViewNavigatorRibbonToggleButton::Refresh(OdDbDatabase* database) noexcept
{
    try {
        // UpdateFromDatabase throws when the viewport has no usable view; caught here, that
        // becomes a disabled button instead of an exception leaving a noexcept callback.
        UpdateFromDatabase(database);
    } catch (...) {
        CKrUtils::Lippincott();
        setEnabled(false);
    }
}

void CKrViewNavigatorRibbonToggleButton::UpdateFromDatabase(OdDbDatabase* database)
{
    QCoreApplication* application = QCoreApplication::instance();
    const bool has = application && application->property("hasViewNavigatorInActiveView").toBool();
    // Whether the button is enabled is settled before the database is looked at, so it is right
    // even without one. A disabled button keeps its last checked state.
    if (!has) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    if (!database)
        return;
    OdDbObjectId viewportId = database->activeViewportId();
    OdDbObjectPtr viewport = viewportId.openObject();
    const OdAbstractViewPE* view = viewport.get() ? OdAbstractViewPE::find(viewport.get()) : nullptr;
    if (!view)
        throw OdError(eNotThatKindOfClass);
    // The view query: whether the viewport shows a paper-space view (its
    // offset from the centre is that of a sheet's viewport).
    const int answer = database->getSysVar(OdString("TILEMODE"))->getInt64() != 0 ? 0 : 1;
    const OdResBufPtr display = database->getSysVar(OdString("NAVVCUBEDISPLAY"));
    const OdInt64 bits = display.get() ? display->getInt64() : 0;
    // Bit 2 of the display variable decides while TILEMODE is on and bit 1 while it is off. A
    // value of 2 checks the button with TILEMODE 1 but not with TILEMODE 0; 3 checks it in both,
    // and 0 or a missing value in neither.
    setChecked((bits & (answer == 0 ? 2 : 1)) != 0);
}

bool CKrViewNavigatorRibbonToggleButton::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees the events of the other objects in its thread too,
    // so the cheap test of object and event type comes first.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::DynamicPropertyChange) {
        auto* change = static_cast<QDynamicPropertyChangeEvent*>(event);
        if (QString::fromLatin1(change->propertyName())
                .compare(QLatin1String("hasViewNavigatorInActiveView"), Qt::CaseInsensitive) == 0)
            if (toggleActiveDocument())
                Refresh(toggleActiveDatabase());
    }
    // The event is passed on in every case, so other receivers still see the property change.
    return CKrSysVarRibbonToggleButton::eventFilter(watched, event);
}

void CKrViewNavigatorRibbonToggleButton::headerSysVarChanged(const OdDbDatabase* database, const OdString& name)
{
    // CVPORT matters because another viewport becoming current can change what the view query
    // finds.
    if (name == OdString("NAVVCUBEDISPLAY") || name == OdString("CVPORT"))
        Refresh(const_cast<OdDbDatabase*>(database));
}

void CKrViewNavigatorRibbonToggleButton::docFrameMovedOrResized(OdUInt64, bool)
{
    if (toggleActiveDocument())
        Refresh(toggleActiveDatabase());
}

bool KrRibbonSysVarExists(const OdString& name) noexcept
{
    try {
        OdRxDictionaryPtr registry = odrxSysRegistry();
        if (!registry.get())
            return false;
        OdRxObjectPtr entry = registry->getAt(OdString("ODDB_SYSVARDICT"));
        if (!entry.get())
            return false;
        auto* dictionary = dynamic_cast<OdRxDictionary*>(entry.get());
        // Thrown to reach the catch below, so an entry of the wrong kind is logged, while a
        // missing registry or entry returns false quietly.
        if (!dictionary)
            throw OdError(eNotThatKindOfClass);
        return dictionary->has(name);
    } catch (...) {
        CKrUtils::Lippincott();
        return false;
    }
}
