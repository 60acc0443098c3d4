// The C interface's operations on the LISP engine: names, files, results, evaluation, applications.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::SendNamePairToLispA(const char*, const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::SendNamePairToLispW(const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::SendNamePairAndCodeToLispA(const char*, const char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::SendNamePairAndCodeToLispW(const wchar_t*, const wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::SendNameAndCodeToLispA(const char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::SendNameAndCodeToLispW(const wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::SendNameToLispA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::SendNameToLispW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::LoadLispFileA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::LoadLispFileW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::LoadApiLibraryA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::LoadApiLibraryW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::UnloadApiLibraryA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::UnloadApiLibraryW(const wchar_t*) { return NotBuilt(-5001); }
hvt_resbufA* CKrAPIImpl::GetLispChainA() { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CKrAPIImpl::GetLispChainW() { return NotBuilt<hvt_resbufW*>(nullptr); }
int CKrAPIImpl::SetLispResultShort(int) { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultReal(double) { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultPoint(const double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultMarker5019() { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultMarker5021() { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultMarker5014() { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultStringA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultStringW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultName(const hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultListA(const hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultListW(const hvt_resbufW*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultChainA(const hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispResultChainW(const hvt_resbufW*) { return NotBuilt(-5001); }
int CKrAPIImpl::EvaluateLispListA(const hvt_resbufA*, hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::EvaluateLispListW(const hvt_resbufW*, hvt_resbufW**) { return NotBuilt(-5001); }
int CKrAPIImpl::EvaluateLispTextA(const char*, hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::EvaluateLispTextW(const wchar_t*, hvt_resbufW**) { return NotBuilt(-5001); }
hvt_resbufA* CKrAPIImpl::GetLispChain2A() { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CKrAPIImpl::GetLispChain2W() { return NotBuilt<hvt_resbufW*>(nullptr); }
int CKrAPIImpl::LoadApplicationA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::LoadApplicationW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::UnloadApplicationA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::UnloadApplicationW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetLispNameValueA(const char*, hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::GetLispNameValueW(const wchar_t*, hvt_resbufW**) { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispNameValueA(const char*, const hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetLispNameValueW(const wchar_t*, const hvt_resbufW*) { return NotBuilt(-5001); }
int CKrAPIImpl::SendApplicationMessage(int, short) { return NotBuilt(-5001); }
int CHvtWrapper::ForwardNamePairToLisp(const wchar_t*, const wchar_t*, const int*) { return NotBuilt(-5001); }
int CHvtWrapper::ForwardNameAndCodeToLisp(const wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::ForwardNameToLisp(const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::ForwardApiLibraryToLisp(const wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::ForwardLispFileToLisp(const wchar_t*) { return NotBuilt(-5001); }
hvt_resbufW* CHvtWrapper::GetLispChainFromEngine() { return NotBuilt<hvt_resbufW*>(nullptr); }
int CHvtWrapper::ForwardResultToLisp(hvt_resbufW*) { return NotBuilt(-5001); }
int CHvtWrapper::EvaluateText(const wchar_t*, hvt_resbufW**) { return NotBuilt(-5001); }
int CHvtWrapper::EvaluateList(const hvt_resbufW*, hvt_resbufW**) { return NotBuilt(-5001); }
hvt_resbufW* CHvtWrapper::GetLispChain2FromEngine() { return NotBuilt<hvt_resbufW*>(nullptr); }
int CHvtWrapper::ForwardNameQueryToLisp(const wchar_t*, hvt_resbufW**) { return NotBuilt(-5001); }
int CHvtWrapper::ForwardNameValueToLisp(const wchar_t*, const hvt_resbufW*) { return NotBuilt(-5001); }
int CHvtWrapper::ForwardCodeToLisp(int) { return NotBuilt(-5001); }
