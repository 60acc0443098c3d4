// The C interface's operations on symbol tables and dictionaries.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::SnValidA(const char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::SnValid(const wchar_t*, int) { return NotBuilt(-5001); }
hvt_resbufA* CKrAPIImpl::TblNextA(const char*, int) { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CKrAPIImpl::TblNext(const wchar_t*, int) { return NotBuilt<hvt_resbufW*>(nullptr); }
hvt_resbufA* CKrAPIImpl::TblSearchA(const char*, const char*, int) { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CKrAPIImpl::TblSearch(const wchar_t*, const wchar_t*, int) { return NotBuilt<hvt_resbufW*>(nullptr); }
int CKrAPIImpl::TblObjNameA(const char*, const char*, hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::TblObjName(const wchar_t*, const wchar_t*, hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::TblModA(const hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::TblMod(const hvt_resbufW*) { return NotBuilt(-5001); }
int CKrAPIImpl::TblMakeA(const hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::TblMake(const hvt_resbufW*) { return NotBuilt(-5001); }
int CKrAPIImpl::TblSetCurrentA(const char*, const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::TblSetCurrent(const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::TblRenameA(const char*, const char*, const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::TblRename(const wchar_t*, const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::TblDeleteA(const char*, const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::TblDelete(const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::TblReservedA(const char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::TblReserved(const wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::TblIsReferencedA(const char*, const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::TblIsReferenced(const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::DictAddA(const hvt_name, const char*, const hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::DictAdd(const hvt_name, const wchar_t*, const hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::DictRemoveA(const hvt_name, const char*, hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::DictRemove(const hvt_name, const wchar_t*, hvt_name) { return NotBuilt(-5001); }
hvt_resbufA* CHvtWrapper::DictNextA(const hvt_name, int) { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CHvtWrapper::DictNext(const hvt_name, int) { return NotBuilt<hvt_resbufW*>(nullptr); }
hvt_resbufA* CHvtWrapper::DictSearchA(const hvt_name, const char*, int) { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CHvtWrapper::DictSearch(const hvt_name, const wchar_t*, int) { return NotBuilt<hvt_resbufW*>(nullptr); }
int CHvtWrapper::DictRenameA(const hvt_name, const char*, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::DictRename(const hvt_name, const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::NamedObjDict(hvt_name) { return NotBuilt(-5001); }
