// The C interface's operations on files and folders.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CHvtWrapper::RemoveFileA(const char*) { return NotBuilt(-5001); }
int CHvtWrapper::RemoveFileW(const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::CopyOrAppendFileA(const char*, const char*, int, int*) { return NotBuilt(-5001); }
int CHvtWrapper::CopyOrAppendFileW(const wchar_t*, const wchar_t*, int, int*) { return NotBuilt(-5001); }
int CHvtWrapper::RenameFileA(const char*, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::RenameFileW(const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::GetFileByteSizeA(const char*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::GetFileByteSizeW(const wchar_t*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::GetFileModifiedTimeA(const char*, int*, int*, int*, int*, int*, int*, int*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::GetFileModifiedTimeW(const wchar_t*, int*, int*, int*, int*, int*, int*, int*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::IsDirectoryA(const char*) { return NotBuilt(-5001); }
int CHvtWrapper::IsDirectoryW(const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::ListDirectoryA(const char*, const char*, int, hvt_resbufA**) { return NotBuilt(-5001); }
int CHvtWrapper::ListDirectoryW(const wchar_t*, const wchar_t*, int, hvt_resbufW**) { return NotBuilt(-5001); }
int CHvtWrapper::GetPathDirectoryA(const char*, char*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetPathDirectoryW(const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetPathBaseNameA(const char*, char*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetPathBaseNameW(const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetPathExtensionA(const char*, char*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetPathExtensionW(const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::MakeTempFileNameA(const char*, const char*, const char*, char*, int) { return NotBuilt(-5001); }
int CHvtWrapper::MakeTempFileNameW(const wchar_t*, const wchar_t*, const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
