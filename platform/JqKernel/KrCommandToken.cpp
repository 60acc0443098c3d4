#include "KrCommandToken.h"
#include "OdDbDatabase.h"
#include "OdSysVarDict.h"
#include <QCoreApplication>

// Registered by the kit's start with the program's other run-time classes.
KR_RX_DEFINE_MEMBERS(CKrCommandContext, OdEdCommandContext, OdString("JqKernel"))

namespace {
// Asks for a new value of a system variable and sets it; Enter keeps it.
class CKrSetVarCommand : public OdEdCommand
{
public:
    explicit CKrSetVarCommand(const OdString& name) : m_name(name) {}
    const OdString groupName() const override { return OdString("KR_SYSVARS"); }
    const OdString globalName() const override { return m_name; }
    OdInt32 flags() const override { return kTransparent; }

    void execute(OdEdCommandContext* ctx) override
    {
        auto* context = dynamic_cast<CKrCommandContext*>(ctx);
        CKrUserIO* io = context ? context->userIO() : nullptr;
        OdSysVarInfoPtr info = odSysVarDictionary()->getInfo(m_name);
        if (!io || !info)
            throw OdError(eNotApplicable, OdString("No variable command for %1").arg(m_name));
        auto* db = dynamic_cast<OdDbDatabase*>(ctx->baseDatabase());
        const OdResBufPtr current = info->getValue(db);
        const QString shown = current->restype() == kRtString ? current->getString()
                              : current->restype() == kRtReal ? QString::number(current->getDouble())
                                                               : QString::number(current->getInt64());
        const OdResBufPtr answer = io->GetString(CKrString(
            QCoreApplication::translate("CKrCommandToken", "Enter new value for %1 <%2>: ").arg(m_name, shown)));
        if (answer->restype() == kRtCancel)
            throw OdEdCancel();
        if (answer->restype() != kRtString || answer->getString().isEmpty())
            return;
        const QString text = answer->getString();
        OdResBufPtr value = OdResBuf::newRb(current->restype());
        bool ok = true;
        switch (current->restype()) {
        case kRtString:
            value->setString(OdString(text));
            break;
        case kRtReal:
            value->setDouble(text.toDouble(&ok));
            break;
        case kRtShort:
            value->setInt16(OdInt16(text.toShort(&ok)));
            break;
        default:
            value->setInt32(OdInt32(text.toInt(&ok)));
            break;
        }
        if (!ok)
            throw OdError(eInvalidInput, OdString("%1 is not a value for %2").arg(text, m_name));
        info->setValue(db, value.get());
    }

private:
    OdString m_name;
};

bool startsWithChar(const QString& s, char c)
{
    return !s.isEmpty() && s.at(0) == QLatin1Char(c);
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
    for (int i = 0; i < 2 && !name.isEmpty(); ++i) {
        if (startsWithChar(name, '_') && !untranslated) {
            untranslated = true;
            name.remove(0, 1);
        } else if (startsWithChar(name, '.')) {
            name.remove(0, 1);
        }
    }
    m_name = name;
    if (name.isEmpty())
        return;
    const int lookup = untranslated ? OdEdCommandStack::kGlobalNames
                                    : OdEdCommandStack::kGlobalNames | OdEdCommandStack::kLocalNames;
    m_command = odedRegCmds()->lookupCmd(OdString(name), lookup);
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
