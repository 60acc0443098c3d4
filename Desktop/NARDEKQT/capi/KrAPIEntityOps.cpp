// The C interface's operations on entities: walking, reading, changing, making.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::EntNext(const hvt_name, hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::EntStep(int, hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::EntLast(hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::EntDel(const hvt_name) { return NotBuilt(-5001); }
hvt_resbufA* CKrAPIImpl::EntGetA(const hvt_name, int) { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CKrAPIImpl::EntGet(const hvt_name, int) { return NotBuilt<hvt_resbufW*>(nullptr); }
hvt_resbufA* CKrAPIImpl::EntGetXA(const hvt_name, const hvt_resbufA*, int) { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CKrAPIImpl::EntGetX(const hvt_name, const hvt_resbufW*, int) { return NotBuilt<hvt_resbufW*>(nullptr); }
int CKrAPIImpl::EntModA(const hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::EntMod(const hvt_resbufW*) { return NotBuilt(-5001); }
int CKrAPIImpl::EntCreateA(const hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::EntCreate(const hvt_resbufW*) { return NotBuilt(-5001); }
int CKrAPIImpl::EntMakeA(const hvt_resbufA*, hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::EntMake(const hvt_resbufW*, hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::EntRegen(const hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::CheckEntity(const hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::NEntSelA(const char*, hvt_name, double[3], double[4][4], hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::NEntSel(const wchar_t*, hvt_name, double[3], double[4][4], hvt_resbufW**) { return NotBuilt(-5001); }
int CKrAPIImpl::HandEntA(const char*, hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::HandEnt(const wchar_t*, hvt_name) { return NotBuilt(-5001); }
