// The C interface's operations on hooks: selection, mouse and database hooks, the notified entity.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CHvtWrapper::AddSelectHookA(hvt_hook_callback, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::AddSelectHookW(hvt_hook_callback, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::SetSelectClientCallback(void*, void**) { return NotBuilt(-5001); }
int CHvtWrapper::RemoveSelectHook(hvt_hook_callback) { return NotBuilt(-5001); }
int CHvtWrapper::ClearSelectClientCallback() { return NotBuilt(-5001); }
int CHvtWrapper::ClearSelectHooks() { return NotBuilt(-5001); }
int CHvtWrapper::AddDatabaseHookA(hvt_hook_callback, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::AddDatabaseHookW(hvt_hook_callback, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::RemoveDatabaseHook(hvt_hook_callback) { return NotBuilt(-5001); }
int CHvtWrapper::ClearDatabaseHooks() { return NotBuilt(-5001); }
int CHvtWrapper::GetNotifiedEntity(const hvt_name, hvt_name) { return NotBuilt(-5001); }
hvt_resbufA* CHvtWrapper::GetNotifiedEntityDataA(const hvt_name, int) { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CHvtWrapper::GetNotifiedEntityDataW(const hvt_name, int) { return NotBuilt<hvt_resbufW*>(nullptr); }
int CHvtWrapper::ModifyNotifiedEntityA(const hvt_resbufA*) { return NotBuilt(-5001); }
int CHvtWrapper::ModifyNotifiedEntityW(const hvt_resbufW*) { return NotBuilt(-5001); }
int CHvtWrapper::GetNotificationKind() { return NotBuilt(-5001); }
int CHvtWrapper::HasDatabaseHooks() { return NotBuilt(-5001); }
int CHvtWrapper::HasDatabaseHooks2() { return NotBuilt(-5001); }
