#pragma once
// How the preference categories read and write their keys: the typed read
// and write functions, how each kind of key is kept (KrPreferences.h), and
// the macros that make a category's members, accessors, load and save from
// its key list.
#include "KrPreferences.h"
#include "KrSettings.h"
#include <QVariant>

// Typed reads. A missing group or key gives the default; a present value
// is taken as it is when it has the type, else converted the way QVariant
// converts (text as a decimal number; to bool, "", "0" and "false" in any
// case are false, any other text true); a value that does not convert
// gives 0 (0.0, false), not the default. An integer outside 32 bits (stored
// as a wider number or as text) is not cut to its low bits: it reads as the
// default.
void ReadIntSetting(const CKrString& key, const OdInt32& defaultValue, OdInt32& out, const CKrString& group,
                    CKrSettings& store);
void ReadDoubleSetting(const CKrString& key, const double& defaultValue, double& out, const CKrString& group,
                       CKrSettings& store);
void ReadInt64Setting(const CKrString& key, const OdInt64& defaultValue, OdInt64& out, const CKrString& group,
                      CKrSettings& store);
void ReadBoolSetting(const CKrString& key, const bool& defaultValue, bool& out, const CKrString& group,
                     CKrSettings& store);
// The text with path macros expanded; the default when the group or key is
// missing.
void ReadStringSetting(const CKrString& key, const CKrString& defaultValue, CKrString& out, const CKrString& group,
                       CKrSettings& store);

// Typed writes: the group is made when missing, the value always written
// with that type. Strings go through the store's SetStringValue (folders
// replaced by path macros).
void WriteIntSetting(const CKrString& key, const OdInt32& value, const CKrString& group, CKrSettings& store);
void WriteDoubleSetting(const CKrString& key, const double& value, const CKrString& group, CKrSettings& store);
void WriteBoolSetting(const CKrString& key, const bool& value, const CKrString& group, CKrSettings& store);
void WriteUInt64Setting(const CKrString& key, const OdUInt64& value, const CKrString& group, CKrSettings& store);

// How a key of a kind is held by its category: Stored is the member's
// type; Offer turns the member into what the getter answers (the default
// stands in for a stored value the interface type cannot hold); Keep turns
// a setter's argument into the member.
template <class Kind>
struct KrPrefStore;

template <>
struct KrPrefStore<KrPref::Int>
{
    using Stored = OdInt32;
    static OdInt32 Offer(Stored v, Stored) { return v; }
    static Stored Keep(OdInt32 v) { return v; }
    static void Read(CKrSettings& s, const CKrString& g, const CKrString& k, Stored d, Stored& out) { ReadIntSetting(k, d, out, g, s); }
    static void Write(CKrSettings& s, const CKrString& g, const CKrString& k, Stored v) { WriteIntSetting(k, v, g, s); }
    static QVariant Variant(Stored v) { return QVariant(int(v)); }
};

template <>
struct KrPrefStore<KrPref::Flag> : KrPrefStore<KrPref::Int>
{
    static bool Offer(Stored v, Stored) { return v != 0; }
    static Stored Keep(bool v) { return v ? 1 : 0; }
};

template <>
struct KrPrefStore<KrPref::Word> : KrPrefStore<KrPref::Int>
{
    // A stored value outside 16 bits is not cut to its low bits: the
    // getter answers the default and the value stays for the next save.
    static OdUInt16 Offer(Stored v, Stored fallback) { return OdUInt16(v >= 0 && v <= 0xFFFF ? v : fallback); }
    static Stored Keep(OdUInt16 v) { return Stored(v); }
};

template <>
struct KrPrefStore<KrPref::Wide> : KrPrefStore<KrPref::Int>
{
    static OdInt64 Offer(Stored v, Stored) { return OdInt64(v); }
    static Stored Keep(OdInt32 v) { return v; }
};

template <>
struct KrPrefStore<KrPref::Bool>
{
    using Stored = bool;
    static bool Offer(Stored v, Stored) { return v; }
    static Stored Keep(bool v) { return v; }
    static void Read(CKrSettings& s, const CKrString& g, const CKrString& k, Stored d, Stored& out) { ReadBoolSetting(k, d, out, g, s); }
    static void Write(CKrSettings& s, const CKrString& g, const CKrString& k, Stored v) { WriteBoolSetting(k, v, g, s); }
    static QVariant Variant(Stored v) { return QVariant(v); }
};

template <>
struct KrPrefStore<KrPref::Real>
{
    using Stored = double;
    static double Offer(Stored v, Stored) { return v; }
    static Stored Keep(double v) { return v; }
    static void Read(CKrSettings& s, const CKrString& g, const CKrString& k, Stored d, Stored& out) { ReadDoubleSetting(k, d, out, g, s); }
    static void Write(CKrSettings& s, const CKrString& g, const CKrString& k, Stored v) { WriteDoubleSetting(k, v, g, s); }
    static QVariant Variant(Stored v) { return QVariant(v); }
};

template <>
struct KrPrefStore<KrPref::Text>
{
    using Stored = CKrString;
    static CKrString Offer(const Stored& v, const Stored&) { return v; }
    static Stored Keep(const CKrString& v) { return v; }
    static void Read(CKrSettings& s, const CKrString& g, const CKrString& k, const Stored& d, Stored& out) { ReadStringSetting(k, d, out, g, s); }
    static void Write(CKrSettings& s, const CKrString& g, const CKrString& k, const Stored& v) { s.SetStringValue(g, k, v); }
    static QVariant Variant(const Stored& v) { return QVariant(QString(v)); }
};

// A drawing object's handle: read as a signed 64-bit number, written
// unsigned; the bits are the same either way.
template <>
struct KrPrefStore<KrPref::Handle>
{
    using Stored = OdUInt64;
    static OdUInt64 Offer(Stored v, Stored) { return v; }
    static Stored Keep(OdUInt64 v) { return v; }
    static void Read(CKrSettings& s, const CKrString& g, const CKrString& k, Stored d, Stored& out)
    {
        OdInt64 value = 0;
        ReadInt64Setting(k, OdInt64(d), value, g, s);
        out = OdUInt64(value);
    }
    static void Write(CKrSettings& s, const CKrString& g, const CKrString& k, Stored v) { WriteUInt64Setting(k, v, g, s); }
    static QVariant Variant(Stored v) { return QVariant::fromValue<quint64>(v); }
};

// --- generating a category from its key list ----------------------------------
// Inside a category class: KR_PREF_MEMBERS(KEYS) declares one member m_<key>
// per key, holding its default until a load; KR_PREF_ACCESSORS(KEYS) defines
// the accessors of the Plain, Computed and LoadOnly keys (Custom ones are the
// category's own). In a member function, KR_PREF_LOAD_KEYS and
// KR_PREF_SAVE_KEYS read and write every key except those loaded by hand
// (Computed) or never written (LoadOnly).

#define KR_PREF_KEY(NAME) CKrString(QLatin1String(#NAME))

#define KR_PREF_MEMBER(KIND, NAME, DEFAULT, ACCESS) \
    KrPrefStore<KrPref::KIND>::Stored m_##NAME = KrPrefStore<KrPref::KIND>::Stored(DEFAULT);
#define KR_PREF_MEMBERS(KEYS) KEYS(KR_PREF_MEMBER)

#define KR_PREF_ACCESSOR(KIND, NAME, DEFAULT, ACCESS) KR_PREF_ACCESSOR_##ACCESS(KIND, NAME, DEFAULT)
#define KR_PREF_ACCESSOR_Plain(KIND, NAME, DEFAULT)                                              \
    KrPrefType<KrPref::KIND>::Get Get##NAME() const override                                      \
    {                                                                                             \
        return KrPrefStore<KrPref::KIND>::Offer(m_##NAME, KrPrefStore<KrPref::KIND>::Stored(DEFAULT)); \
    }                                                                                             \
    void Set##NAME(const KrPrefType<KrPref::KIND>::Set& value) override                           \
    {                                                                                             \
        m_##NAME = KrPrefStore<KrPref::KIND>::Keep(value);                                        \
    }
#define KR_PREF_ACCESSOR_Computed KR_PREF_ACCESSOR_Plain
#define KR_PREF_ACCESSOR_LoadOnly KR_PREF_ACCESSOR_Plain
#define KR_PREF_ACCESSOR_Custom(KIND, NAME, DEFAULT)
#define KR_PREF_ACCESSOR_Hidden(KIND, NAME, DEFAULT)
#define KR_PREF_ACCESSORS(KEYS) KEYS(KR_PREF_ACCESSOR)

#define KR_PREF_LOAD(KIND, NAME, DEFAULT, ACCESS) KR_PREF_LOAD_##ACCESS(KIND, NAME, DEFAULT)
#define KR_PREF_LOAD_Plain(KIND, NAME, DEFAULT) \
    KrPrefStore<KrPref::KIND>::Read(kr_store, kr_group, KR_PREF_KEY(NAME), KrPrefStore<KrPref::KIND>::Stored(DEFAULT), m_##NAME);
#define KR_PREF_LOAD_Custom KR_PREF_LOAD_Plain
#define KR_PREF_LOAD_Hidden KR_PREF_LOAD_Plain
#define KR_PREF_LOAD_LoadOnly KR_PREF_LOAD_Plain
#define KR_PREF_LOAD_Computed(KIND, NAME, DEFAULT)
#define KR_PREF_LOAD_KEYS(KEYS, STORE, GROUP) \
    do {                                      \
        CKrSettings& kr_store = (STORE);      \
        const CKrString kr_group = (GROUP);   \
        KEYS(KR_PREF_LOAD)                    \
    } while (false)

#define KR_PREF_SAVE(KIND, NAME, DEFAULT, ACCESS) KR_PREF_SAVE_##ACCESS(KIND, NAME)
#define KR_PREF_SAVE_Plain(KIND, NAME) KrPrefStore<KrPref::KIND>::Write(kr_store, kr_group, KR_PREF_KEY(NAME), m_##NAME);
#define KR_PREF_SAVE_Custom KR_PREF_SAVE_Plain
#define KR_PREF_SAVE_Hidden KR_PREF_SAVE_Plain
#define KR_PREF_SAVE_Computed KR_PREF_SAVE_Plain
#define KR_PREF_SAVE_LoadOnly(KIND, NAME)
#define KR_PREF_SAVE_KEYS(KEYS, STORE, GROUP) \
    do {                                      \
        CKrSettings& kr_store = (STORE);      \
        const CKrString kr_group = (GROUP);   \
        KEYS(KR_PREF_SAVE)                    \
    } while (false)

// A category that only keeps its keys: the interface's members and
// accessors, Load<Name> and Save<Name> on its group.
#define KR_PREF_SIMPLE_CATEGORY(CLASS, INTERFACE, KEYS, NAME, GROUP)                                \
    class CLASS : public INTERFACE                                                                  \
    {                                                                                               \
    public:                                                                                         \
        KR_PREF_ACCESSORS(KEYS)                                                                     \
        void Load##NAME(CKrSettings& store) { KR_PREF_LOAD_KEYS(KEYS, store, GROUP); }              \
        void Save##NAME(CKrSettings& store) const { KR_PREF_SAVE_KEYS(KEYS, store, GROUP); }        \
                                                                                                    \
    private:                                                                                        \
        KR_PREF_MEMBERS(KEYS)                                                                       \
    };
