// kr_test_sandboxed COMMAND [ARGUMENTS...]: runs a test that is no runner of
// ours (a script) in a runner's private folders (KrTestSandbox.h), so that
// it and what it starts (python3 and its libraries included) never write
// into the real home. Exits with the command's status; 77 (a skipped test)
// counts as a pass for keeping the folders.
#include "KrTestSandbox.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kr_test_sandboxed COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    KrEnterTestSandbox(argv);
    const pid_t child = ::fork();
    if (child < 0) {
        std::fprintf(stderr, "kr_test_sandboxed: cannot start %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    if (child == 0) {
        ::execvp(argv[1], argv + 1);
        std::fprintf(stderr, "kr_test_sandboxed: cannot run %s: %s\n", argv[1], std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A test killed by a signal says so: its own last output may not tell.
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "kr_test_sandboxed: %s ended by signal %d (%s)\n", argv[1], WTERMSIG(status),
                     ::strsignal(WTERMSIG(status)));
    KrSetTestSandboxResult(result == 77 ? 0 : result);
    return result;
}
