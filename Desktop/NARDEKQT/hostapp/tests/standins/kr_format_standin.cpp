// A format module for the tests: every entry point counts its calls; a
// read answers the database that the test handed over (with one reference
// for the caller), a write answers what the test set.
#include <cstdint>

class OdDbDatabase;

namespace {
int g_calls = 0;
// Handed out once: answer() clears it, so a second read without a new KrStandInSetRead gets null.
OdDbDatabase* g_result = nullptr;
bool g_writeResult = false;
// The last database passed to any writer, kept as a bare pointer for comparison, with no reference
// added.
OdDbDatabase* g_written = nullptr;

OdDbDatabase* answer()
{
    ++g_calls;
    OdDbDatabase* result = g_result;
    g_result = nullptr;
    return result;
}
} // namespace

extern "C" {
// One total over reads and writes of every format. Nothing resets it, so a test compares the count
// before and after.
__attribute__((visibility("default"))) int KrStandInCalls() { return g_calls; }
__attribute__((visibility("default"))) void KrStandInSetRead(OdDbDatabase* db) { g_result = db; }
__attribute__((visibility("default"))) void KrStandInSetWrite(bool ok) { g_writeResult = ok; }
__attribute__((visibility("default"))) OdDbDatabase* KrStandInWritten() { return g_written; }

// Written out by hand because the version parameters do not fit the macro below. The version is
// stored unconditionally, so the caller must pass a valid pointer, even when the read answers
// null.
__attribute__((visibility("default"))) OdDbDatabase* QMZIO_READQMZFILE(const char16_t*, std::int32_t* version)
{
    *version = 7;
    return answer();
}
__attribute__((visibility("default"))) bool QMZIO_WRITEQMZFILE(OdDbDatabase* db, const char16_t*, std::int32_t)
{
    ++g_calls;
    g_written = db;
    return g_writeResult;
}
// Defines the exported pair for a format without a version argument. All pairs share the same
// counter and results.
#define KR_STANDIN_PAIR(READ, WRITE)                                                            \
    __attribute__((visibility("default"))) OdDbDatabase* READ(const char16_t*) { return answer(); } \
    __attribute__((visibility("default"))) bool WRITE(OdDbDatabase* db, const char16_t*)         \
    {                                                                                           \
        ++g_calls;                                                                              \
        g_written = db;                                                                         \
        return g_writeResult;                                                                   \
    }
KR_STANDIN_PAIR(DWFIO_READDWFFILE, DWFIO_WRITEDWFFILE)
KR_STANDIN_PAIR(SHPIO_READSHPFILE, SHPIO_WRITESHPFILE)
KR_STANDIN_PAIR(COLLADAIO_READCOLLADAFILE, COLLADAIO_WRITECOLLADAFILE)
}
