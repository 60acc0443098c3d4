#pragma once
// What the kit-hooks subsystem offers the rest of the program besides the
// kit's services object and hook objects (KrODASystemServices.h,
// KrKitHookObjects.h): the installation of the extension hooks.

// Creates the five hooks and registers each with its setter; hooks of an
// earlier installation are replaced and deleted.
void InstallKrExtensions();
// Unregisters and deletes the Db, Ge, DbRoot and DbCore hooks; the root
// hook stays registered until the next installation replaces it.
void RemoveKrExtensions();
