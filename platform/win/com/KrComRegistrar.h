#pragma once
// The registrar: writes and removes the registry entries of a registrar
// script, and the classes root (HKEY_CLASSES_ROOT) that COM reads.
//
// Scripts (the subset the program's scripts use):
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove %CLSID_X% = s 'X Class'
//           {
//               LocalServer32 = s '%MODULE%'
//               val AppID = s '%APPID%'
//               Programmable
//           }
//       }
//   }
//
// Root keys HKCR, HKCU and HKLM (or their HKEY_… names); a key is a bare
// word or a 'quoted' name ('' is a quote inside), with an optional default
// value (= s 'text' or = d number) and an optional block of subkeys and
// named values (val Name = s 'text'). ForceRemove replaces the key as a
// whole on registration; NoRemove keeps it on unregistration, where every
// other key goes with its subkeys. %NAME% is the replacement of that name
// (names compared ignoring case; %% is a percent sign). Replacements are
// put into names and values after the script has been read, so a
// replacement's text never changes the script's structure. A script that
// does not read, or names an unknown replacement, writes nothing.
//
// HKCR maps to the machine root's "Software\Classes", or with per-user
// mapping to the user root's. Reading HKCR gives the user root's keys and
// values over the machine root's.
#include "KrComTypes.h"
#include "KrWinRegistry.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class KrComRegistrar
{
public:
    // E_INVALIDARG for an empty name; a name given again (in any case)
    // takes the new value.
    HRESULT AddReplacement(const QString& name, const QString& value);
    HRESULT ClearReplacements();
    // "Module" and "Module_Raw": the module's file.
    void AddModuleReplacements(const QString& modulePath);
    void SetPerUserMapping(bool perUser) { m_perUser = perUser; }
    bool perUserMapping() const { return m_perUser; }

    // The passes: DISP_E_EXCEPTION for a script that does not read or
    // names an unknown replacement (its error object tells what), the
    // registry's E_ACCESSDENIED when a key cannot be written.
    HRESULT StringRegister(const QString& script);
    HRESULT StringUnregister(const QString& script);

private:
    HRESULT run(const QString& script, bool registering);
    QList<QPair<QString, QString>> m_replacements;
    bool m_perUser = false;
};

namespace KrCom {
// The key below HKEY_CLASSES_ROOT that registration writes: the machine
// root's "Software\Classes\<path>", or the user root's when perUser.
KrWin::RegistryKey ClassesKey(bool perUser, const QString& path);
// Reading HKEY_CLASSES_ROOT: the user's value, else the machine's; an
// invalid QVariant when neither has it. An empty name is the default value.
QVariant ClassesValue(const QString& path, const QString& name = QString());
bool ClassesKeyExists(const QString& path);
} // namespace KrCom
