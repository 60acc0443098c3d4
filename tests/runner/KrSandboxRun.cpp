// Runs a program in the private folders of a test run (KrTestSandbox.h):
//   kr_sandbox_run <program> [arguments …]
// The program inherits the sandbox's environment; its exit status is the
// run's (128 + the signal's number when a signal ended it), and the folders
// are removed after a passing run only.
#include "KrTestSandbox.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments ...]\n", argc > 0 ? argv[0] : "kr_sandbox_run");
        return 2;
    }
    KrEnterTestSandbox(argv);
    const pid_t child = ::fork();
    if (child < 0) {
        std::fprintf(stderr, "kr_sandbox_run: cannot start %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    if (child == 0) {
        ::execv(argv[1], argv + 1);
        std::fprintf(stderr, "kr_sandbox_run: cannot run %s: %s\n", argv[1], std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "kr_sandbox_run: lost %s: %s\n", argv[1], std::strerror(errno));
            return 2;
        }
    }
    const int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    KrSetTestSandboxResult(result);
    return result;
}
