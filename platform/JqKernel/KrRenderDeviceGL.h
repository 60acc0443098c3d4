#pragma once
// The render device libraries: the GL driver blacklist and information file
// of the common GL library, and the five render device gates (the factories
// of the drawing views' display contexts), each with the highlight types it
// supports.
#include "KrString.h"
#include <QMutex>
#include <optional>

namespace GLDriver {

enum DisableMode
{
    kDisableCoreProfile = 1,
    kDisableCompatibilityProfile = 2,
    kAngleUseD3D9 = 4,
    kAngleUseWarp = 8, // with kAngleUseD3D9
};

// Known bad drivers. Load reads "gl_blacklist.json" of a folder:
//   {"entries": [{"vendor": re, "renderer": re, "version": re,
//                 "pciVendor": "0x10de", "features": int,
//                 "directxDisabled": bool, "displayOptions": int,
//                 "driver": text}]}
// An entry applies when each condition it names matches (regular
// expressions, ignoring case, against a probed OpenGL profile; the PCI
// vendor against a GPU device); an entry without conditions never applies.
// The results of the applying entries are joined: features and display
// options ORed, DirectX disabled by any, the first driver text (else the
// renderer that matched).
class Blacklist
{
public:
    // False when the file exists but cannot be read as such (nothing
    // applies then); a missing file is an empty list.
    bool Load(const CKrString& folder);
    void Clear();
    void Set(int features, bool directxDisabled, int displayOptions, const CKrString& driver);

    int Features() const { return m_features; }
    bool HasFeature(int feature) const { return (m_features & feature) == feature; }
    bool IsDirectxDisabled() const { return m_directxDisabled; }
    int DisplayOptions() const { return m_displayOptions; }
    // The offending driver; empty when none is named.
    CKrString GetBlackListedDriverInfo() const { return m_driver; }

private:
    int m_features = 0;
    bool m_directxDisabled = false;
    int m_displayOptions = 0;
    CKrString m_driver;
};

// The process-wide blacklist; with a folder it is loaded from there first.
Blacklist& GetGlobalBlacklist();
Blacklist& GetGlobalBlacklist(const CKrString& folder);

// Writes the GL information (graphics mode, every probed profile, the GPU
// devices, the blacklist's verdict) as "<folder>/<file name>", or without a
// folder into the user data root; an empty name is "gl_info.txt".
bool WriteGLInfoFile(const CKrString& fileName, const std::optional<CKrString>& folder = std::nullopt);

// Whether the drawing views of the GL back-ends render through GL widgets
// (whose resources Qt's shared GL context lets windows share). The display
// contexts here are view widgets that the display devices paint with a
// painter, whatever the back-end: no view needs a GL context.
bool ViewsRenderThroughGL();

} // namespace GLDriver

class CKrRenderDeviceGate
{
public:
    virtual ~CKrRenderDeviceGate() = default;
    virtual CKrString Name() const = 0;
    virtual bool IsHighlightTypeSupported(int type) const = 0;
};

#define KR_RENDER_GATE(ClassName, Mask)                                                      \
    class ClassName : public CKrRenderDeviceGate                                            \
    {                                                                                        \
    public:                                                                                  \
        CKrString Name() const override { return CKrString(QStringLiteral(#ClassName)); }   \
        bool IsHighlightTypeSupported(int type) const override                              \
        {                                                                                    \
            return type >= 0 && type < 8 && ((Mask) & (1 << type)) != 0;                   \
        }                                                                                    \
    };

// Highlight types 0, 1 and 2 (the kinds of selection glow the gates draw).
KR_RENDER_GATE(CKrRenderDeviceGLGate, 0x7)
KR_RENDER_GATE(CKrRenderDeviceGLCompatibilityGate, 0x3)
KR_RENDER_GATE(CKrRenderDeviceGLESGate, 0x2)
KR_RENDER_GATE(CKrRenderDeviceGLES30Gate, 0x7)
KR_RENDER_GATE(CKrRenderDeviceQPainterGate, 0x2)
#undef KR_RENDER_GATE

// The GL context shared with printing: a print that renders through it
// holds the mutex for its duration. The GUI thread never waits for it: it
// tries the lock and comes back later.
class CKrGLPrintContext
{
public:
    static QMutex m_angleMutex;
};
