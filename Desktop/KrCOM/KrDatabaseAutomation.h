#pragma once
// The drawing kit's automation object of a drawing database, made when the
// kit constructs the database: the kit's automation library
// ("OdaX_24.7_17.dll", found in the table of in-process libraries) makes it
// through its class factory for the database's class id, it is bound to
// the database with the process-wide application object as its parent, and
// the kit's link manager keeps it for the database. A library that is
// missing or lacks its entry point, or an object that cannot be made or
// bound, leaves the database without one, silently.
class OdDbDatabase;

void KrMakeDatabaseAutomationObject(OdDbDatabase* database);
