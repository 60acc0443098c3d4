#pragma once
// What the preferences read from their neighbours in one place: host
// variables, the colour theme and its palette, and the current layout of a
// drawing. Each answers as if nothing were set while the neighbour is missing
// (no system services, no host services).
#include "KrString.h"
#include "OdaCommon.h"
#include <functional>
#include <optional>

class OdDbDatabase;

namespace KrPreferencesHost {
// The host variables that the preferences read and set. The default reaches
// them through the host services' accessors; a test puts a fake in place.
class Variables
{
public:
    virtual ~Variables() = default;
    // DEBUGMODE; 0 without host services.
    virtual OdInt32 DebugMode() const;
    // RIBBONSTATE; 0 without host services.
    virtual OdInt32 RibbonState() const;
    // BEDITNAME (the block being edited); empty without host services.
    virtual CKrString BlockEditName() const;
    // Sets SAVEFILTERINDEX through the host services' checked setter, which
    // throws OdError_InvalidSysvarValue for a value it refuses (it takes 0
    // to 40). Nothing without host services.
    virtual void SetSaveFilterIndex(OdInt32 index);
};
// The variables in use.
Variables& HostVariables();
// Puts other variables in place (null: the default) and answers those that
// were in place (null: the default).
Variables* SetHostVariables(Variables* variables);

// The colour theme of the system services (below 2 light, 2 and above
// dark); 0 without them.
int ColorTheme();
// The colour of a role of the product palette as 0x00BBGGRR. The palette
// belongs to the kernel's widget part, which the model layer does not link:
// the program registers its source at start-up (the kernel's product
// palette); without one every role is black (0).
OdUInt32 ThemeColor(int role);
// Answers the source that was registered.
std::function<OdUInt32(int role)> SetThemeColorSource(std::function<OdUInt32(int role)> source);

// Whether the drawing's current layout is the model layout; no answer when
// the drawing has no current layout.
// TODO(oda): ask the current layout's plot settings (modelType) once the
// kit's layouts are plot settings (its database names the current layout,
// currentLayoutId, but a layout keeps no plot settings of its own yet);
// until then TILEMODE tells (1 model, 0 a sheet, missing: no current layout).
std::optional<bool> CurrentLayoutIsModel(const OdDbDatabase& database);
} // namespace KrPreferencesHost
