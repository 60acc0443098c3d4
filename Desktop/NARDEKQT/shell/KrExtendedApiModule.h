#pragma once
// Holder of the optional extended-API library "KrARX<part>". The library
// exports the factory GetKrARX (no arguments, answers its CKrARX object or
// null); the object's first virtual operation starts the API, the second
// stops it. Every operation does nothing, or answers null, while no library
// is loaded. Destroying the holder neither stops the API nor frees the
// library: only Unload does.
#include "KrARX.h"
#include "KrString.h"
#include <QStringList>
#include <cstdint>

class CKrExtendedApiModule
{
public:
    // Name of the factory export.
    static constexpr const char* kFactoryName = "GetKrARX";
    // Bit of the state flags: the API object has been started.
    static constexpr std::uint32_t kStarted = 1;

    CKrExtendedApiModule() = default;
    virtual ~CKrExtendedApiModule();
    CKrExtendedApiModule(const CKrExtendedApiModule&) = delete;
    CKrExtendedApiModule& operator=(const CKrExtendedApiModule&) = delete;

    // The file names tried for a name part, in order: for each of the name
    // part, "2025_20" and "" the name "KrARX<suffix>.dll" and its Linux form
    // "libKrARX<suffix>.so".
    static QStringList CandidateFileNames(const CKrString& namePart);
    // Loads the first candidate that loads (LoadModuleLibrary); true when a
    // library is held afterwards. The caller checks IsLoaded first.
    bool Load(const CKrString& namePart);
    // Starts the API object of the loaded library.
    void Initialize();
    // The API object of the loaded library, looked up anew, or null.
    CKrARX* GetARX() const;
    bool IsLoaded() const { return m_loaded; }
    // Stops the API object.
    void Uninitialize();
    // Frees the library.
    void Unload();

    // The system services' LoadExtendedApi: while no library is loaded, Load
    // with the name part and then Initialize (also after a failed load); in
    // every case the answer of GetARX. Null holder: null.
    static CKrARX* LoadOnDemand(CKrExtendedApiModule* holder, const CKrString& namePart);

    std::uint32_t GetStateFlags() const { return m_flags; }
    void* GetModuleHandle() const { return m_module; }

private:
    void* m_module = nullptr;
    std::uint32_t m_flags = 0;
    bool m_loaded = false;
};
