#pragma once
// Automated-test support. The automated-test mode is on when the environment
// variable ATFINSTANCEID is set and not empty; it has a GUI unless
// ATFNOGUI is "1". The multi-process test runner starts its worker processes
// in that mode and gives each its time ratio in
// KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO: a process that has both is a worker.
// The test-utilities object itself (CreateTestUtils) is installed with
// SetKrTestUtils.
#include "KrServices.h"
#include "KrString.h"

class CKrTestUtils
{
public:
    virtual ~CKrTestUtils() = default;

    static bool IsATFMode();
    // A worker process of the automated tests: it shares the user's
    // settings with the other workers and so writes no profile files.
    static bool IsATFMPWorker();
    static bool IsGUIEnabled();
    // Whether a modal dialog can be shown and answered: a widget application
    // on a platform with a screen, outside the automated tests without GUI.
    static bool CanShowDialogs();
    static void SetApplicationName(const CKrString& name);
    static void SetApplicationFilePath(const CKrString& path);
    static CKrString GetApplicationName();
    static CKrString GetApplicationFilePath();
};

// Doctest integration of the kernel.
namespace KrDoctest {
enum class AssertLevel { Level0 = 0, Level1 = 1, Level2 = 2 };
void SetAssertLevel(AssertLevel level);
AssertLevel GetAssertLevel();
using AssertFunc = void (*)(const char* expression, const char* file, int line);
void SetAssertFunc(AssertFunc f);
// Null until an assert function is set.
AssertFunc GetAssertFunc();
bool IsAssertFuncSet();
namespace PreDefFunc {
// Logs the failed assertion to the system log and goes on.
void FuncRelease(const char* expression, const char* file, int line);
// As FuncRelease, and in the automated-test mode also to the test log
// (channel "ATF", file "atf_test.log").
void FuncReleaseWithATF(const char* expression, const char* file, int line);
} // namespace PreDefFunc
} // namespace KrDoctest

namespace doctest { struct AssertData; }
// Assertion handler for asserts outside test cases: hands the failure to the
// current KrDoctest assert function (FuncRelease when none is set) and
// returns; it never aborts.
void doctest_assert_handler(const doctest::AssertData& data);

void UseCustomAssert(bool on);
bool IsCustomAssertUsed();
