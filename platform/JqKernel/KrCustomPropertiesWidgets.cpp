/*
 * Holds the registered manager in an atomic pointer; setting another replaces it and leaves the
 * old one undeleted.
 */
#include "KrCustomPropertiesWidgets.h"
#include <atomic>

namespace {
std::atomic<CKrCustomPropertiesWidgetManager*> g_customPropertiesWidgets{nullptr};
}

CKrCustomPropertiesWidgetManager* GetCustomPropertiesWidgetManager() { return g_customPropertiesWidgets.load(); }

void SetCustomPropertiesWidgetManager(CKrCustomPropertiesWidgetManager* manager)
{
    g_customPropertiesWidgets.store(manager);
}
