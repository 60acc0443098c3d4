#pragma once
// What the kit-hooks subsystem offers the rest of the program besides the
// kit's services object and hook objects (KrODASystemServices.h,
// KrKitHookObjects.h): the installation of the extension hooks, and the
// size query of the devices that show drawings.
#include <functional>

class OdDbDatabase;

// Creates the five hooks and registers each with its setter; hooks of an
// earlier installation are replaced and deleted.
void InstallKrExtensions();
// Unregisters and deletes the Db, Ge, DbRoot and DbCore hooks; the root
// hook stays registered until the next installation replaces it.
void RemoveKrExtensions();

// The size in pixels of the device that shows the drawing (false when none
// does); the drawing windows register it, previews of drawings are fitted
// to it. An empty query removes it.
void SetKrDeviceSizeQuery(std::function<bool(const OdDbDatabase* database, int& width, int& height)> query);
