/*
 * Turns a registrar script into registry changes in three stages: tokenize splits the text, Parser
 * builds a tree of roots and keys with replacements already filled in, and writeKey or removeKey
 * walks that tree. A ScriptError from the first two stages ends in run before the registry is
 * touched, while a failure during the walk stops it and leaves the earlier changes in place. The
 * functions at the top locate the classes root, for run as well as for code that reads class
 * entries.
 */
#include "KrComRegistrar.h"
#include "KrComError.h"
#include <vector>

namespace KrCom {
KrWin::RegistryKey ClassesKey(bool perUser, const QString& path)
{
    const KrWin::RegistryKey classes(perUser ? KrWin::RegistryRoot::CurrentUser : KrWin::RegistryRoot::LocalMachine,
                                     QStringLiteral("Software\\Classes"));
    // An empty path means the classes root itself, which run uses as the base for HKCR.
    return path.isEmpty() ? classes : classes.subKey(path);
}

QVariant ClassesValue(const QString& path, const QString& name)
{
    // Validity decides, not content: a user value that exists but is empty still hides the
    // machine's value.
    const QVariant user = ClassesKey(true, path).value(name);
    return user.isValid() ? user : ClassesKey(false, path).value(name);
}

bool ClassesKeyExists(const QString& path)
{
    return ClassesKey(true, path).exists() || ClassesKey(false, path).exists();
}
} // namespace KrCom

namespace {
struct Token
{
    enum Kind
    {
        kWord,
        kString,
        kOpen,
        kClose,
        kEquals,
    } kind;
    // For kString the text between the quotes, with doubled quotes already reduced to one; empty
    // for kEquals.
    QString text;
    // For error messages; a quoted text that spans lines carries the line of its closing quote.
    int line;
};

struct Value
{
    QChar type; // 's' or 'd'
    QString text;
};

// One key of the script with all that hangs below it. Names and value texts are stored after
// replacement, so the passes over the registry need no further lookup.
struct Key
{
    enum Mode
    {
        kNormal,
        kForceRemove,
        kNoRemove,
    } mode = kNormal;
    QString name;
    // Tells a key without a default value from one whose default is an empty text.
    bool hasDefault = false;
    Value defaultValue;
    std::vector<std::pair<QString, Value>> values;
    std::vector<Key> subkeys;
};

struct Root
{
    QString name; // HKCR, HKCU or HKLM
    std::vector<Key> keys;
};

// Carries a message from the tokenizer or the parser up to KrComRegistrar::run, which catches it
// and reports it as the error object.
class ScriptError
{
public:
    explicit ScriptError(QString text) : message(std::move(text)) {}
    QString message;
};

// Splits the script into tokens without judging their order, which is the parser's work. Quoted
// text becomes kString even when it spells a keyword, so a quoted 'val' or 'NoRemove' can serve as
// a key name.
std::vector<Token> tokenize(const QString& script)
{
    std::vector<Token> tokens;
    int line = 1;
    int i = 0;
    const int n = script.size();
    while (i < n) {
        const QChar c = script[i];
        if (c == QLatin1Char('\n'))
            ++line;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('=')) {
            tokens.push_back({Token::kEquals, QString(), line});
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (script[i] == QLatin1Char('\'')) {
                    // A doubled quote is one quote of the text: 'it''s' reads as it's. Two quotes
                    // with nothing between them are an empty text, because the first was consumed
                    // as the opening one.
                    if (i + 1 < n && script[i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                // Newlines inside quotes are consumed here and not by the outer loop, so they have
                // to be counted here for later messages to name the right line.
                if (script[i] == QLatin1Char('\n'))
                    ++line;
                text += script[i++];
            }
            if (!closed)
                throw ScriptError(QStringLiteral("line %1: a quoted name or value is not closed").arg(line));
            tokens.push_back({Token::kString, text, line});
            continue;
        }
        // A run of other characters: a brace alone (or a run of braces) is
        // a block's brace, anything else a bare word ("{5D82…}" included).
        const int start = i;
        // Whitespace, an equals sign or a quote ends the run, but a brace does not. That keeps an
        // unquoted class id in one piece; it also means that a block's brace needs whitespace
        // between it and a word: "CLSID {" is a word and a brace, "CLSID{" is a single word.
        while (i < n && !script[i].isSpace() && script[i] != QLatin1Char('=') && script[i] != QLatin1Char('\''))
            ++i;
        const QString run = script.mid(start, i - start);
        bool braces = true;
        for (const QChar b : run)
            braces = braces && (b == QLatin1Char('{') || b == QLatin1Char('}'));
        // "}}" gives two kClose tokens, so closing braces may stand together.
        if (braces) {
            for (const QChar b : run)
                tokens.push_back({b == QLatin1Char('{') ? Token::kOpen : Token::kClose, QString(b), line});
        } else {
            tokens.push_back({Token::kWord, run, line});
        }
    }
    return tokens;
}

// A recursive-descent parser over the token list. m_at moves forward only, and the list does not
// change after construction, so references and pointers to tokens stay valid while parsing goes
// on. It keeps a reference to the replacements, which must outlive it.
class Parser
{
public:
    Parser(std::vector<Token> tokens, const QList<QPair<QString, QString>>& replacements)
        : m_tokens(std::move(tokens)), m_replacements(replacements)
    {
    }

    std::vector<Root> script()
    {
        std::vector<Root> roots;
        while (m_at < m_tokens.size()) {
            const Token& name = take(Token::kWord, "a root key");
            Root root;
            root.name = rootName(name);
            take(Token::kOpen, "'{'");
            // Directly below a root only keys are allowed; "val" has no special meaning there
            // because a root has no Key to own the value.
            root.keys = keys(false);
            roots.push_back(std::move(root));
        }
        return roots;
    }

private:
    // Matches a keyword ignoring case, and bare words only: a quoted text is a name even if it
    // reads the same.
    static bool is(const Token& t, const char* word)
    {
        return t.kind == Token::kWord && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Brings the long and short spellings to one short name, which run then compares exactly.
    QString rootName(const Token& t) const
    {
        if (is(t, "HKCR") || is(t, "HKEY_CLASSES_ROOT"))
            return QStringLiteral("HKCR");
        if (is(t, "HKCU") || is(t, "HKEY_CURRENT_USER"))
            return QStringLiteral("HKCU");
        if (is(t, "HKLM") || is(t, "HKEY_LOCAL_MACHINE"))
            return QStringLiteral("HKLM");
        throw ScriptError(QStringLiteral("line %1: unknown root key \"%2\"").arg(t.line).arg(t.text));
    }

    // Looks ahead without consuming; null past the end, so callers test the pointer before they
    // use it.
    const Token* peek(std::size_t ahead = 0) const
    {
        return m_at + ahead < m_tokens.size() ? &m_tokens[m_at + ahead] : nullptr;
    }

    const Token& take(Token::Kind kind, const char* what)
    {
        const Token* t = peek();
        if (!t || t->kind != kind) {
            const int line = t ? t->line : (m_tokens.empty() ? 1 : m_tokens.back().line);
            throw ScriptError(QStringLiteral("line %1: %2 expected").arg(line).arg(QLatin1String(what)));
        }
        ++m_at;
        return *t;
    }

    const Token& takeName()
    {
        const Token* t = peek();
        if (!t || (t->kind != Token::kWord && t->kind != Token::kString)) {
            const int line = t ? t->line : (m_tokens.empty() ? 1 : m_tokens.back().line);
            throw ScriptError(QStringLiteral("line %1: a name expected").arg(line));
        }
        ++m_at;
        return *t;
    }

    // The text with its %NAME% replacements ("%%" is a percent sign).
    QString replaced(const Token& t) const
    {
        // A single pass from left to right: a replacement's value goes straight to the output and
        // is not searched again, so percent signs in a file path do no harm. "100%%" gives "100%",
        // whereas "100%" throws for the missing second sign.
        QString out;
        const QString& text = t.text;
        int i = 0;
        while (i < text.size()) {
            if (text[i] != QLatin1Char('%')) {
                out += text[i++];
                continue;
            }
            const int end = text.indexOf(QLatin1Char('%'), i + 1);
            if (end < 0)
                throw ScriptError(QStringLiteral("line %1: unclosed replacement in \"%2\"").arg(t.line).arg(text));
            const QString name = text.mid(i + 1, end - i - 1);
            if (name.isEmpty()) {
                out += QLatin1Char('%');
            } else {
                bool found = false;
                for (const auto& r : m_replacements)
                    if (r.first.compare(name, Qt::CaseInsensitive) == 0) {
                        out += r.second;
                        found = true;
                        break;
                    }
                // The pattern's outer percent signs are literal, so the message shows the name as
                // the script wrote it, for example %APPID%.
                if (!found)
                    throw ScriptError(QStringLiteral("line %1: unknown replacement %%2%").arg(t.line).arg(name));
            }
            i = end + 1;
        }
        return out;
    }

    Value value()
    {
        const Token& type = take(Token::kWord, "a value type");
        Value v;
        if (is(type, "s"))
            v.type = QLatin1Char('s');
        else if (is(type, "d"))
            v.type = QLatin1Char('d');
        else
            throw ScriptError(QStringLiteral("line %1: unknown value type \"%2\"").arg(type.line).arg(type.text));
        const Token& text = takeName();
        v.text = replaced(text);
        // The number is checked while parsing, so that a bad one is reported before anything is
        // written. "0x10" is 16 and "10" is ten; a negative number or one above 4294967295 is
        // refused.
        if (v.type == QLatin1Char('d')) {
            bool ok = false;
            const QString number = v.text.trimmed();
            if (number.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                number.mid(2).toUInt(&ok, 16);
            else
                number.toUInt(&ok, 10);
            if (!ok)
                throw ScriptError(QStringLiteral("line %1: \"%2\" is no number").arg(text.line).arg(v.text));
        }
        return v;
    }

    // Reads up to and including the closing brace of a block whose opening brace is already
    // consumed. Keys are returned, while named values go to owner directly; owner must therefore
    // be given whenever valuesAllowed is true.
    std::vector<Key> keys(bool valuesAllowed, Key* owner = nullptr)
    {
        std::vector<Key> result;
        for (;;) {
            const Token* t = peek();
            if (!t)
                throw ScriptError(QStringLiteral("the script ends inside a block"));
            if (t->kind == Token::kClose) {
                ++m_at;
                return result;
            }
            // A named value: val Name = s '…'
            if (valuesAllowed && is(*t, "val") && peek(2) && peek(2)->kind == Token::kEquals) {
                ++m_at;
                const QString name = replaced(takeName());
                take(Token::kEquals, "'='");
                owner->values.emplace_back(name, value());
                continue;
            }
            Key key;
            // The word is a prefix only when a name follows. Before an equals sign or a brace it
            // is itself the key's name.
            if ((is(*t, "ForceRemove") || is(*t, "NoRemove")) && peek(1) &&
                (peek(1)->kind == Token::kWord || peek(1)->kind == Token::kString)) {
                key.mode = is(*t, "ForceRemove") ? Key::kForceRemove : Key::kNoRemove;
                ++m_at;
            }
            const Token& name = takeName();
            key.name = replaced(name);
            // Tested after replacement, since a name such as %X% becomes empty when the
            // replacement is an empty text.
            if (key.name.isEmpty())
                throw ScriptError(QStringLiteral("line %1: a key without a name").arg(name.line));
            if (peek() && peek()->kind == Token::kEquals) {
                ++m_at;
                key.hasDefault = true;
                key.defaultValue = value();
            }
            if (peek() && peek()->kind == Token::kOpen) {
                ++m_at;
                // The nested call fills key.values through the pointer while it returns the
                // subkeys. The key is still a local here and is moved into the result only
                // afterwards, so the pointer holds for the whole call.
                key.subkeys = keys(true, &key);
            }
            result.push_back(std::move(key));
        }
    }

    std::vector<Token> m_tokens;
    const QList<QPair<QString, QString>>& m_replacements;
    std::size_t m_at = 0;
};

// Gives a number as an unsigned integer and any other value as text, so the variant's type tells
// the two script types apart. The conversion result is not looked at because value() has already
// refused what does not convert.
QVariant stored(const Value& v)
{
    if (v.type == QLatin1Char('d')) {
        const QString number = v.text.trimmed();
        bool ok = false;
        return number.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? number.mid(2).toUInt(&ok, 16)
                                                                           : number.toUInt(&ok, 10);
    }
    return v.text;
}

// Writes a key from the top down and stops at the first failure. Removal for ForceRemove must come
// before creation, or the key would keep old values and subkeys that the script does not mention.
bool writeKey(const KrWin::RegistryKey& parent, const Key& key)
{
    const KrWin::RegistryKey here = parent.subKey(key.name);
    if (key.mode == Key::kForceRemove && !here.remove())
        return false;
    if (!here.create())
        return false;
    // The empty name addresses the key's default value.
    if (key.hasDefault && !here.setValue(QString(), stored(key.defaultValue)))
        return false;
    for (const auto& [name, value] : key.values)
        if (!here.setValue(name, stored(value)))
            return false;
    for (const Key& sub : key.subkeys)
        if (!writeKey(here, sub))
            return false;
    return true;
}

// Undoes a registration. A key without NoRemove is removed in one call and the walk does not go
// below it, so a NoRemove further down has no effect. A NoRemove key stays with its own values,
// and only its listed subkeys are visited.
bool removeKey(const KrWin::RegistryKey& parent, const Key& key)
{
    const KrWin::RegistryKey here = parent.subKey(key.name);
    if (key.mode != Key::kNoRemove)
        return here.remove();
    for (const Key& sub : key.subkeys)
        if (!removeKey(here, sub))
            return false;
    return true;
}
} // namespace

HRESULT KrComRegistrar::AddReplacement(const QString& name, const QString& value)
{
    if (name.isEmpty())
        return E_INVALIDARG;
    // Replacing the value in place keeps one entry for a name in whatever case, so the parser's
    // first match is the only one.
    for (auto& r : m_replacements)
        if (r.first.compare(name, Qt::CaseInsensitive) == 0) {
            r.second = value;
            return S_OK;
        }
    m_replacements.append({name, value});
    return S_OK;
}

HRESULT KrComRegistrar::ClearReplacements()
{
    m_replacements.clear();
    return S_OK;
}

void KrComRegistrar::AddModuleReplacements(const QString& modulePath)
{
    // The results can be ignored: an empty name is the one thing AddReplacement refuses.
    AddReplacement(QStringLiteral("Module"), modulePath);
    AddReplacement(QStringLiteral("Module_Raw"), modulePath);
}

HRESULT KrComRegistrar::StringRegister(const QString& script)
{
    return run(script, true);
}

HRESULT KrComRegistrar::StringUnregister(const QString& script)
{
    return run(script, false);
}

// The common path of both passes. The script is parsed whole before the first change, so a mistake
// in its last line still leaves the registry untouched.
HRESULT KrComRegistrar::run(const QString& script, bool registering)
{
    std::vector<Root> roots;
    try {
        roots = Parser(tokenize(script), m_replacements).script();
    } catch (const ScriptError& e) {
        return KrComReportError(DISP_E_EXCEPTION, QStringLiteral("Registrar script: %1").arg(e.message));
    }
    for (const Root& root : roots) {
        // Per-user mapping moves HKCR only; HKCU and HKLM name their root outright. The message
        // below repeats this choice to name the file that belongs to the root in use.
        const KrWin::RegistryKey base = root.name == QLatin1String("HKCR")
                                            ? KrCom::ClassesKey(m_perUser, QString())
                                        : root.name == QLatin1String("HKCU")
                                            ? KrWin::RegistryKey(KrWin::RegistryRoot::CurrentUser, QString())
                                            : KrWin::RegistryKey(KrWin::RegistryRoot::LocalMachine, QString());
        for (const Key& key : root.keys) {
            const bool ok = registering ? writeKey(base, key) : removeKey(base, key);
            if (!ok)
                return KrComReportError(E_ACCESSDENIED,
                                        QStringLiteral("The registry file %1 cannot be written")
                                            .arg(KrWin::RegistryFile(root.name == QLatin1String("HKLM") ||
                                                                             (root.name == QLatin1String("HKCR") &&
                                                                              !m_perUser)
                                                                         ? KrWin::RegistryRoot::LocalMachine
                                                                         : KrWin::RegistryRoot::CurrentUser)));
        }
    }
    return S_OK;
}
