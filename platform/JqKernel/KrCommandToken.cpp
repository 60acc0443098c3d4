#include "KrCommandToken.h"
#include "KrCommand.h"
#include "KrDatabase.h"
#include "KrExpressionParser.h"
#include "KrHostAppServices.h"
#include "KrMachineSettings.h"
#include "KrProfileManager.h"
#include "KrSystemServices.h"
#include "KrUnitsFormatter.h"
#include "OdDbDatabase.h"
#include "OdSysVarDict.h"
#include <QCoreApplication>
#include <QStringList>
#include <type_traits>
#include <variant>

// Registered by the kit's start with the program's other run-time classes.
KR_RX_DEFINE_MEMBERS(CKrCommandContext, OdEdCommandContext, OdString("JqKernel"))

namespace {
QString tokenTr(const char* text)
{
    return QCoreApplication::translate("CKrCommandToken", text);
}
} // namespace

QString KrShownValueText(const OdResBuf& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, OdString>)
                return v;
            else if constexpr (std::is_same_v<V, bool>)
                return v ? QStringLiteral("1") : QStringLiteral("0");
            else if constexpr (std::is_same_v<V, double>)
                return QString::number(v, 'g', 12);
            else if constexpr (std::is_integral_v<V>)
                return QString::number(qlonglong(v));
            else if constexpr (std::is_same_v<V, OdGePoint3d>)
                return QStringLiteral("%1,%2,%3")
                    .arg(QString::number(v.x, 'g', 12), QString::number(v.y, 'g', 12), QString::number(v.z, 'g', 12));
            else if constexpr (std::is_same_v<V, OdGePoint2d>)
                return QStringLiteral("%1,%2").arg(QString::number(v.x, 'g', 12), QString::number(v.y, 'g', 12));
            else
                return QString();
        },
        value.value());
}

namespace {

// The typed text as a value of the kind the variable holds; null when it
// is none.
OdResBufPtr typedValue(const QString& text, const OdResBuf& current)
{
    OdResBufPtr value = OdResBuf::newRb(current.restype());
    bool ok = false;
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, OdString> || std::is_same_v<V, std::monostate>) {
                value->setString(OdString(text));
                ok = true;
            } else if constexpr (std::is_same_v<V, double>) {
                const double d = text.toDouble(&ok);
                value->setDouble(d);
            } else if constexpr (std::is_same_v<V, OdGePoint3d> || std::is_same_v<V, OdGePoint2d>) {
                const QStringList parts = text.split(QLatin1Char(','));
                double c[3] = {0, 0, 0};
                ok = parts.size() == 2 || parts.size() == 3;
                for (int i = 0; ok && i < parts.size(); ++i)
                    c[i] = parts[i].trimmed().toDouble(&ok);
                if constexpr (std::is_same_v<V, OdGePoint2d>)
                    value->setPoint2d(OdGePoint2d(c[0], c[1]));
                else
                    value->setPoint3d(OdGePoint3d(c[0], c[1], c[2]));
            } else if constexpr (std::is_same_v<V, bool> || std::is_integral_v<V>) {
                const qlonglong n = text.toLongLong(&ok);
                if constexpr (std::is_same_v<V, bool> || sizeof(V) <= 2)
                    ok = ok && n >= -32768 && n <= 32767;
                else if constexpr (sizeof(V) == 4)
                    ok = ok && n >= -2147483648LL && n <= 2147483647LL;
                if constexpr (std::is_same_v<V, bool>)
                    value->setInt16(OdInt16(n));
                else
                    value->setValue(V(n));
            }
        },
        current.value());
    return ok ? value : OdResBufPtr();
}

// The text an answer stands for, when its kind fits the variable's: a text
// for any variable, a number for a numeric one, a point for a point. False
// for any other answer (a number for a text variable, a point for a number).
bool answerText(const OdResBuf& answer, const OdResBuf& current, QString& text)
{
    const auto& held = current.value();
    const bool textVariable = std::holds_alternative<OdString>(held) || std::holds_alternative<std::monostate>(held);
    const bool pointVariable = std::holds_alternative<OdGePoint3d>(held) || std::holds_alternative<OdGePoint2d>(held);
    switch (answer.restype()) {
    case kRtString:
        text = answer.getString();
        return true;
    case kRtShort:
    case kRtLong:
    case kRtInt64:
    case kRtReal:
    case kRtAngle:
    case kRtOrient:
        text = KrShownValueText(answer);
        return !textVariable && !pointVariable && !text.isEmpty();
    case kRtPoint2d:
    case kRt3dPoint:
        text = KrShownValueText(answer);
        return pointVariable && !text.isEmpty();
    default:
        return false;
    }
}

// The drawing variables that hold an angle in radians. At the command line
// they are shown and typed in the drawing's angle units (AUNITS, AUPREC),
// measured from 0 (ANGBASE plays no part); LISP and programs read and
// write them in radians.
bool isAngleVariable(const OdString& name)
{
    static const char* const angles[] = {"ANGBASE", "CHAMFERD", "DIMRAILANGLE", "HPANG", "SNAPANG"};
    for (const char* angle : angles)
        if (QString(name).compare(QLatin1String(angle), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The stored angle as the user reads it: "30" for pi/6 in degrees.
QString shownAngle(OdDbDatabase* db, const OdResBuf& current)
{
    if (!std::holds_alternative<double>(current.value()))
        return KrShownValueText(current);
    OdStaticRxObject<CKrUnitsFormatter> units;
    units.SetKrDatabase(dynamic_cast<CKrDatabase*>(db));
    OdString text;
    if (units.AngleToString(text, current.getDouble(), -1, -1, -1, true) != 5100)
        return KrShownValueText(current);
    return text;
}

// A typed angle in the drawing's units (a plain number in AUNITS, or one
// marked "30d", "50g", "0.5r" or a bearing) as radians; null when the text
// is no angle. The value is not wrapped into one turn: 400 degrees stays
// 400 degrees, for the variable's own range check to judge.
OdResBufPtr typedAngle(OdDbDatabase* db, const QString& text, const OdResBuf& current)
{
    OdStaticRxObject<CKrUnitsFormatter> units;
    units.SetKrDatabase(dynamic_cast<CKrDatabase*>(db));
    double radians = 0;
    if (units.StringToOrient(OdString(text), units.IntVariable("AUNITS", 0), radians, 0, 0.0) != 5100 &&
        units.StringToOrient(OdString(text), -1, radians, 0, 0.0) != 5100)
        return OdResBufPtr();
    return OdResBuf::newRb(current.restype(), radians);
}

// Shows a system variable's value and asks for a new one; Enter keeps it.
// A read-only variable shows its value and says so, with no question. A
// guarded one (a security setting, read-only by name) is changed only after
// the user confirmed the change in a question that no script or program can
// answer, inside the logged change scope of the security settings.
class CKrSetVarCommand : public OdEdCommand
{
public:
    explicit CKrSetVarCommand(const OdString& name) : m_name(name) {}
    const OdString groupName() const override { return OdString("KR_SYSVARS"); }
    const OdString globalName() const override { return m_name; }
    // A variable of the program (not of a drawing) is set also while no
    // drawing is open: a menu or a key posts it with its value.
    OdInt32 flags() const override { return kTransparent | (IsProgramVariable() ? kRunsWithoutDocument : 0); }

    void execute(OdEdCommandContext* ctx) override
    {
        auto* context = dynamic_cast<CKrCommandContext*>(ctx);
        CKrUserIO* io = context ? context->userIO() : nullptr;
        OdSysVarInfoPtr info = odSysVarDictionary()->getInfo(m_name);
        if (!io && info && !ctx && IsProgramVariable()) {
            SetWithoutDocument(*info);
            return;
        }
        if (!io || !info)
            throw OdError(eNotApplicable, OdString("No variable command for %1").arg(m_name));
        auto* db = dynamic_cast<OdDbDatabase*>(ctx->baseDatabase());
        // A variable that holds an object (CTAB its layout) is shown and
        // answered by the object's name: its entry maps between the two.
        OdResBufPtr current = info->getValue(db);
        if (current && info->m_mapper) {
            current = current->copyChain();
            info->m_mapper(db, current.get(), 0);
        }
        const bool angle = current && isAngleVariable(m_name);
        const QString shown = !current ? QString() : angle ? shownAngle(db, *current) : KrShownValueText(*current);
        if (info->isReadOnly() && !info->m_guarded) {
            // Texts in quotes, numbers and points as they are.
            const bool text = current && std::holds_alternative<OdString>(current->value());
            io->Write(CKrString(tokenTr("\n%1 = %2 (read only)")
                                    .arg(m_name, text ? QLatin1Char('"') + shown + QLatin1Char('"') : shown)));
            return;
        }
        const OdResBufPtr answer =
            io->GetString(CKrString(tokenTr("Enter new value for %1 <%2>: ").arg(m_name, shown)));
        const int type = answer ? answer->restype() : kRtCancel;
        if (type == kRtCancel)
            throw OdEdCancel();
        if (type == kRtNone || type == 5027 || (type == kRtString && answer->getString().isEmpty()))
            return;
        // A posted answer (a menu's or a control's) may be a number or a
        // point: it goes through the same checks as the text typed for it.
        QString text;
        const bool taken = current && answerText(*answer, *current, text);
        OdResBufPtr value;
        if (taken && angle && (answer->restype() == kRtAngle || answer->restype() == kRtOrient))
            value = OdResBuf::newRb(current->restype(), answer->getDouble()); // radians already
        else if (taken)
            value = angle ? typedAngle(db, text, *current) : typedValue(text, *current);
        if (!value) {
            io->Write(CKrString(tokenTr("\nCannot set %1 to that value.").arg(m_name)));
            return;
        }
        try {
            if (info->m_mapper)
                info->m_mapper(db, value.get(), 1);
            if (info->m_guarded)
                setGuarded(*io, *info, db, *value, text);
            else
                info->setValue(db, value.get());
        } catch (const OdError& error) {
            // A value out of range, or a name the drawing has no object of.
            if (error.code() != eInvalidSysvarValue && error.code() != eInvalidInput && error.code() != eKeyNotFound)
                throw;
            io->Write(CKrString(tokenTr("\nCannot set %1 to that value.").arg(m_name)));
        }
    }

private:
    static constexpr OdInt32 kRunsWithoutDocument = 0x40000000;

    bool IsProgramVariable() const
    {
        CKrSystemServices* services = GetKrSystemServices();
        const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
        return host && host->HasVariable(m_name);
    }

    // No drawing and no command line: the value is the next item of the
    // posted expression; without one, or with a value the variable does
    // not take, nothing changes. Nothing is asked and nothing shown, and a
    // guarded setting is never changed this way (its change needs the
    // user's confirmation).
    void SetWithoutDocument(const OdSysVarInfo& info)
    {
        if (info.isReadOnly())
            return;
        CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser();
        if (!parser || parser->GetDocument() || !parser->GetExpression() || parser->GetExpression()->IsEmpty())
            return;
        const OdResBufPtr answer = parser->GetToken();
        if (!answer || answer->restype() == kRtCancel || answer->restype() == kRtError)
            throw OdEdCancel();
        OdResBufPtr current = info.getValue(nullptr);
        QString text;
        if (!current || info.m_mapper || isAngleVariable(m_name) || !answerText(*answer, *current, text))
            return;
        const OdResBufPtr value = typedValue(text, *current);
        if (!value)
            return;
        try {
            info.setValue(nullptr, value.get());
        } catch (const OdError& error) {
            if (error.code() != eInvalidSysvarValue && error.code() != eInvalidInput && error.code() != eKeyNotFound)
                throw;
        }
    }

    void setGuarded(CKrUserIO& io, const OdSysVarInfo& info, OdDbDatabase* db, const OdResBuf& value,
                    const QString& text)
    {
        constexpr unsigned kYesNoWarningSecondDefault = 0x4 | 0x30 | 0x100;
        constexpr int kYes = 6;
        CKrSystemServices* services = GetKrSystemServices();
        const QString question =
            tokenTr("%1 decides which program files velmc loads or fetches, for every user of this machine. "
                    "Change %1 to \"%2\"?")
                .arg(m_name, text);
        if (!services ||
            services->ShowAlert(CKrString(question), CKrString(tokenTr("Security setting")),
                                kYesNoWarningSecondDefault) != kYes) {
            CKrSecuritySettingsChange::Log(CKrString(m_name), CKrString(text),
                                           CKrString(QStringLiteral("refused: not confirmed")));
            io.Write(CKrString(tokenTr("\n%1 is unchanged.").arg(m_name)));
            return;
        }
        const CKrSecuritySettingsChange change(CKrString(QStringLiteral("the command line")));
        info.m_setter(db, &value);
    }

    OdString m_name;
};

bool startsWithChar(const QString& s, char c)
{
    return !s.isEmpty() && s.at(0) == QLatin1Char(c);
}

// The first command of that name, group by group, that is not undefined: a
// command that was undefined is reached only through its name with a
// leading "." (another command of the name, such as one that LISP defined,
// takes its place meanwhile).
OdEdCommandPtr definedCommand(const QString& name, int lookup)
{
    const OdEdCommandStackPtr stack = odedRegCmds();
    OdEdCommandPtr first = stack->lookupCmd(OdString(name), lookup);
    if (!first || !first->isUndefined())
        return first;
    for (const OdString& group : stack->groupNames()) {
        const OdEdCommandPtr command = stack->lookupCmd(OdString(name), lookup, group);
        if (command && !command->isUndefined())
            return command;
    }
    return OdEdCommandPtr();
}

// The command that an alias of the current profile names (the profile's
// alias files), or null: the name answered unchanged is no alias.
OdEdCommandPtr aliasedCommand(const QString& name, int lookup)
{
    CKrSystemServices* services = GetKrSystemServices();
    const CKrProfile* profile = nullptr;
    try {
        profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
    } catch (const OdError&) {
        profile = nullptr;
    }
    if (!profile)
        return OdEdCommandPtr();
    QString command = profile->ResolveAlias(CKrString(name));
    if (command.isEmpty() || command == name)
        return OdEdCommandPtr();
    bool builtIn = false;
    while (startsWithChar(command, '_') || startsWithChar(command, '.')) {
        builtIn = builtIn || startsWithChar(command, '.');
        command.remove(0, 1);
    }
    if (command.isEmpty())
        return OdEdCommandPtr();
    return builtIn ? odedRegCmds()->lookupCmd(OdString(command), lookup) : definedCommand(command, lookup);
}
} // namespace

CKrCommandToken::CKrCommandToken(const CKrString& text, const CKrExpressionParser* parser) : m_parser(parser)
{
    QString t = text;
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    m_text = t;

    m_quoted = startsWithChar(t, '\'');
    QString name = m_quoted ? t.mid(1) : t;
    m_lisp = startsWithChar(name, '(') || startsWithChar(name, '!');
    if (m_lisp) {
        m_name = name;
        return;
    }
    bool untranslated = false;
    bool builtIn = false;
    for (int i = 0; i < 2 && !name.isEmpty(); ++i) {
        if (startsWithChar(name, '_') && !untranslated) {
            untranslated = true;
            name.remove(0, 1);
        } else if (startsWithChar(name, '.')) {
            builtIn = true;
            name.remove(0, 1);
        }
    }
    m_name = name;
    if (name.isEmpty())
        return;
    const int lookup = untranslated ? OdEdCommandStack::kGlobalNames
                                    : OdEdCommandStack::kGlobalNames | OdEdCommandStack::kLocalNames;
    m_command = builtIn ? odedRegCmds()->lookupCmd(OdString(name), lookup) : definedCommand(name, lookup);
    // A name that is no command may be an alias of one: the token then
    // stands for that command's name ("Resuming LINE command." after L).
    if (!m_command) {
        m_command = aliasedCommand(name, OdEdCommandStack::kGlobalNames | OdEdCommandStack::kLocalNames);
        if (m_command)
            m_name = m_command->localName();
    }
    // A plug-in module's command runs the module's code.
    m_krArx = dynamic_cast<const CKrAddinCommand*>(m_command.get()) != nullptr;
    // A command that LISP defined runs LISP code.
    m_lispRegistered = dynamic_cast<const CKrLISPRegisteredCommand*>(m_command.get()) != nullptr;
    if (!m_command) {
        // A variable's name, in whatever letter case it was typed, is found
        // as the dictionary finds names; the command carries its key.
        const OdSysVarDictionaryPtr variables = odSysVarDictionary();
        const OdString key = variables->findName(OdString(name));
        if (!key.isEmpty() && variables->getInfo(key)) {
            m_setVar = true;
            m_command = OdRxObjectImpl<CKrSetVarCommand>::createObject(key);
        }
    }
}
