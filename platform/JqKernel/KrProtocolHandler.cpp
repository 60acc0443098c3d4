/*
 * Keeps two process-wide handler pointers, atomic so that threads may set and read them; a setter
 * replaces the pointer without deleting the earlier handler.
 */
#include "KrProtocolHandler.h"
#include <atomic>

namespace {
std::atomic<CKrProtocolHandler*> g_krCloudHandler{nullptr};
std::atomic<CKrProtocolHandler*> g_krBimHandler{nullptr};
} // namespace

CKrProtocolHandler* GetKrCloudStorageProtocolHandler() { return g_krCloudHandler.load(); }
void SetKrCloudStorageProtocolHandler(CKrProtocolHandler* handler) { g_krCloudHandler = handler; }
CKrProtocolHandler* GetKrBIMProtocolHandler() { return g_krBimHandler.load(); }
void SetKrBIMProtocolHandler(CKrProtocolHandler* handler) { g_krBimHandler = handler; }
