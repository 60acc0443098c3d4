// The C interface's operations on the registry: paths that name their root
// in words, read, listed, written and deleted in the program's registry
// store (KrWinRegistry). Writes and deletes are allowed under the user's
// root only.
#include "KrAPIRecords.h"
#include "KrHvtWrapper.h"
#include "KrWinRegistry.h"
#include <limits>

namespace krapiregistryops_detail {

// The key a path names: its root word (ignoring case, alone or followed by
// a backslash) and the rest; a path without a known root word names the
// machine root itself. `named` tells whether a root word was found.
KrWin::RegistryKey ResolveRegistryRoot(const QString& path, bool* named)
{
    // One leading backslash is dropped, so "\HKEY_USERS\A" resolves like "HKEY_USERS\A". A second
    // one would stay and keep the root words from matching.
    QString p = path;
    if (p.startsWith(QLatin1Char('\\')))
        p.remove(0, 1);
    static const struct
    {
        const char* word;
        KrWin::RegistryRoot root;
    } roots[] = {
        {"HKEY_CURRENT_USER", KrWin::RegistryRoot::CurrentUser},
        {"HKEY_LOCAL_MACHINE", KrWin::RegistryRoot::LocalMachine},
        {"HKEY_CLASSES_ROOT", KrWin::RegistryRoot::ClassesRoot},
        {"HKEY_USERS", KrWin::RegistryRoot::Users},
        {"HKEY_CURRENT_CONFIG", KrWin::RegistryRoot::CurrentConfig},
    };
    for (const auto& root : roots) {
        const QString word = QLatin1String(root.word);
        if (!p.startsWith(word, Qt::CaseInsensitive))
            continue;
        // The word must end the path or be followed by a backslash, so "HKEY_USERSX" is not taken
        // for HKEY_USERS. The size test comes first because p.at() needs a character at that
        // position.
        if (p.size() == word.size() || p.at(word.size()) == QLatin1Char('\\')) {
            *named = true;
            // The +1 skips the backslash after the word: in "HKEY_USERS\A\B" the word has 10
            // characters and mid(11) gives "A\B". For the word alone the position lies past the
            // end, the rest is empty and the key is the root itself.
            return KrWin::RegistryKey(root.root, p.mid(word.size() + 1));
        }
    }
    *named = false;
    return KrWin::RegistryKey(KrWin::RegistryRoot::LocalMachine, QString());
}

// Writes and deletes reach the user's root only: the machine and the users'
// roots, and a path without a root word, are refused.
bool IsWritable(const KrWin::RegistryKey& key, bool named)
{
    return named && key.root() == KrWin::RegistryRoot::CurrentUser;
}

// Appends the text as a 5005 record. The working copy is freed whether or not the append worked,
// so the list must not rely on it. On false, the list as far as it was built is still the caller's
// to release.
bool AppendString(hvt_resbufW** list, const QString& text)
{
    wchar_t* copy = KrAPINewStringW(text);
    if (!copy)
        return false;
    hvt_valueW value{};
    value.rstring = copy;
    const int result = KrAPIAppendW(list, 5005, 5005, value);
    KrAPIFree(copy);
    return result == 0;
}

// "<INT>" and a whole decimal number that fits 32 bits: that number.
bool IntegerValue(const QString& text, quint32* number)
{
    // The prefix is matched with its case and takes five characters, which is why the number is
    // read from position 5. Text that fails here or below is stored by SetRegistryValueW as a
    // string, prefix included.
    if (!text.startsWith(QLatin1String("<INT>")))
        return false;
    bool ok = false;
    // Parsing in 64 bits lets one range test accept both signed and unsigned 32-bit numbers:
    // "<INT>-1" becomes 4294967295, "<INT>4294967295" gives the same value, and "<INT>4294967296"
    // is refused. The prefix with no digits after it fails through ok.
    const qlonglong value = text.mid(5).toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > qlonglong(std::numeric_limits<quint32>::max()))
        return false;
    *number = quint32(value);
    return true;
}

} // namespace krapiregistryops_detail

using namespace krapiregistryops_detail;

int CHvtWrapper::DeleteRegistryEntryA(const char* path, const char* name)
{
    return DeleteRegistryEntryW(KrAPIText(path).toStdWString().c_str(), KrAPIText(name).toStdWString().c_str());
}

int CHvtWrapper::DeleteRegistryEntryW(const wchar_t* path, const wchar_t* name)
{
    ResetErrno();
    if (!path)
        return -5001;
    bool named = false;
    const KrWin::RegistryKey key = ResolveRegistryRoot(KrAPIText(path), &named);
    // Besides lying under the user's root, the key must exist already: deleting from a missing key
    // is a failure, not a success with nothing to do.
    if (!IsWritable(key, named) || !key.exists())
        return -5001;
    // A name limits the deletion to that one value and leaves the key in place. A null name aims
    // at the key itself, which goes through the subkey test below.
    if (name)
        return key.removeValue(KrAPIText(name)) ? 5100 : -5001;
    // A key that still has subkeys stays.
    if (!key.subKeyNames().isEmpty())
        return -5001;
    return key.remove() ? 5100 : -5001;
}

hvt_resbufA* CHvtWrapper::GetRegistrySubkeysA(const char* path, short)
{
    // The wide list is an intermediate one and is released here after conversion; the caller
    // receives the narrow list alone.
    hvt_resbufW* wide = GetRegistrySubkeysW(KrAPIText(path).toStdWString().c_str());
    hvt_resbufA* narrow = wide ? ConvertChainToA(wide, 0) : nullptr;
    KrAPIReleaseW(wide);
    return narrow;
}

hvt_resbufW* CHvtWrapper::GetRegistrySubkeysW(const wchar_t* path)
{
    ResetErrno();
    if (!path)
        return nullptr;
    bool named = false;
    const KrWin::RegistryKey key = ResolveRegistryRoot(KrAPIText(path), &named);
    hvt_resbufW* list = nullptr;
    // One 5005 record per subkey, in the order the store lists them. A failed append drops the
    // whole list, and a key without subkeys also gives null. The root word's flag is not tested
    // for reading, so a path without a root word lists the machine root.
    for (const QString& name : key.subKeyNames()) {
        if (!AppendString(&list, name)) {
            KrAPIReleaseW(list);
            return nullptr;
        }
    }
    return list;
}

hvt_resbufA* CHvtWrapper::GetRegistryValueA(const char* path, const char* name)
{
    hvt_resbufW* wide =
        GetRegistryValueW(KrAPIText(path).toStdWString().c_str(), name ? KrAPIText(name).toStdWString().c_str() : nullptr);
    hvt_resbufA* narrow = wide ? ConvertChainToA(wide, 0) : nullptr;
    KrAPIReleaseW(wide);
    return narrow;
}

hvt_resbufW* CHvtWrapper::GetRegistryValueW(const wchar_t* path, const wchar_t* name)
{
    ResetErrno();
    if (!path)
        return nullptr;
    bool named = false;
    const KrWin::RegistryKey key = ResolveRegistryRoot(KrAPIText(path), &named);
    // The type starts negative and is tested after the read: a value still without a type is
    // reported as null.
    int type = -1;
    const QVariant value = key.typedValue(KrAPIText(name), &type);
    if (type < 0)
        return nullptr;

    // The answer starts with a 5003 record holding the registry type, and the value follows in
    // records of its own. A double word of 5 gives a 5003 record with its type and then a 5010
    // record with 5.
    hvt_resbufW* list = nullptr;
    hvt_valueW item{};
    item.rint = std::int16_t(type);
    if (KrAPIAppendW(&list, 5003, 5003, item) != 0)
        return nullptr;
    bool made = true;
    switch (type) {
    case KrWin::RegNone:
    case KrWin::RegBinary: {
        // The record's length is 16 bits: a longer value cannot be handed out.
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() > 32767) {
            made = false;
            break;
        }
        hvt_valueW binary{};
        // The record borrows the bytes of the local array, so the append has to happen inside this
        // block, while that array still exists.
        binary.rbinary.clen = std::int16_t(bytes.size());
        binary.rbinary.buf = const_cast<char*>(bytes.constData());
        made = KrAPIAppendW(&list, 5022, 5022, binary) == 0;
        break;
    }
    case KrWin::RegString:
    // Text is cut at its first null character: "ab", a null and "cd" gives "ab".
    case KrWin::RegExpandString: made = AppendString(&list, value.toString().section(QChar(0), 0, 0)); break;
    case KrWin::RegDword:
    case KrWin::RegDwordBigEndian: {
        hvt_valueW number{};
        // The unsigned number is handed out in a signed 32-bit field, so 4294967295 reads as -1,
        // which matches what "<INT>-1" writes.
        number.rlong = std::int32_t(value.toUInt());
        made = KrAPIAppendW(&list, 5010, 5010, number) == 0;
        break;
    }
    case KrWin::RegMultiString:
        // Each text becomes its own 5005 record and an empty one ends the list: "a", "", "b" gives
        // just "a". With no texts the answer is the type record alone, which still counts as made.
        for (const QString& text : value.toStringList()) {
            if (text.isEmpty())
                break;
            // The assignment inside the test is intended: it carries a failed append out of the
            // loop to the check after the switch.
            if (!(made = AppendString(&list, text)))
                break;
        }
        break;
    // Sixty-four bits do not fit the 32-bit 5010 record, so the number travels as signed decimal
    // text.
    case KrWin::RegQword: made = AppendString(&list, QString::number(value.toLongLong())); break;
    default: made = false; break;
    }
    // A value that could not be handed out takes the type record with it: the caller gets the
    // complete answer or null.
    if (!made) {
        KrAPIReleaseW(list);
        return nullptr;
    }
    return list;
}

int CHvtWrapper::SetRegistryValueA(const char* path, const char* name, const char* value)
{
    // The converted texts are temporaries that live until the call has returned. A null name is
    // passed on as null instead of being turned into an empty text.
    return SetRegistryValueW(KrAPIText(path).toStdWString().c_str(), name ? KrAPIText(name).toStdWString().c_str() : nullptr,
                             KrAPIText(value).toStdWString().c_str());
}

int CHvtWrapper::SetRegistryValueW(const wchar_t* path, const wchar_t* name, const wchar_t* value)
{
    ResetErrno();
    if (!path)
        return -5001;
    bool named = false;
    const KrWin::RegistryKey key = ResolveRegistryRoot(KrAPIText(path), &named);
    // The existence of the key is not tested here, unlike in DeleteRegistryEntryW; the answer of
    // setTypedValue decides.
    if (!IsWritable(key, named))
        return -5001;
    const QString text = KrAPIText(value);
    quint32 number = 0;
    // The text alone picks the stored type: "<INT>42" is written as the double word 42, while "42"
    // is written as a string.
    const bool written = IntegerValue(text, &number)
                             ? key.setTypedValue(KrAPIText(name), KrWin::RegDword, number)
                             : key.setTypedValue(KrAPIText(name), KrWin::RegString, text);
    return written ? 5100 : -5001;
}
