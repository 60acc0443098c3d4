#pragma once
// The table of system variables: every name with its read-only flag and
// its getter and setter, installed in the drawing kit's variable dictionary
// ("ODDB_SYSVARDICT") so that the kit, the command line and the programming
// interfaces reach each variable by name.
//
// Host variables are bound to the host services of the registered system
// services at the time of the call (OdError eNotApplicable without them);
// ORTHOMODE is bound to the database given to the call.
#include <QStringList>

void BuildSystemVariableTable();
// The names that the last build installed, in order.
QStringList GetSystemVariableTableNames();
