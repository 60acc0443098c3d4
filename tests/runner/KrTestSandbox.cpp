#include "KrTestSandbox.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// The sandbox's folder, and the process that made it (the same process id
// after the restart); other processes in the sandbox leave it alone.
constexpr const char* kFolderVariable = "KR_TEST_SANDBOX";
constexpr const char* kOwnerVariable = "KR_TEST_SANDBOX_PID";

std::string g_ownedFolder;
pid_t g_owner = 0;
int g_status = 1;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "test sandbox: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void set(const char* name, const std::string& value)
{
    if (::setenv(name, value.c_str(), 1) != 0)
        fail(std::string("cannot set ") + name);
}

void makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0)
        fail("cannot make " + path);
}

void leave()
{
    // A child forked by a test inherits this handler; the folder is not its.
    if (g_ownedFolder.empty() || ::getpid() != g_owner)
        return;
    if (g_status != 0 || environment("KR_TEST_KEEP_SANDBOX") == "1") {
        std::fprintf(stderr, "test sandbox kept: %s\n", g_ownedFolder.c_str());
        return;
    }
    if (!KrRemoveTree(g_ownedFolder))
        std::fprintf(stderr, "test sandbox: could not remove all of %s\n", g_ownedFolder.c_str());
}
} // namespace

bool KrRemoveTree(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error)
        return error == std::errc::no_such_file_or_directory;
    if (fs::is_directory(status)) {
        // A folder a test made read-only still has to be emptied.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
        std::vector<std::string> entries;
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            entries.push_back(it->path().string());
        for (const std::string& entry : entries)
            KrRemoveTree(entry);
    }
    fs::remove(path, error);
    return !error;
}

void KrEnterTestSandbox(char** argv)
{
    const std::string pid = std::to_string(::getpid());
    const std::string folder = environment(kFolderVariable);
    if (!folder.empty()) {
        if (environment(kOwnerVariable) == pid) {
            // The restarted runner: the sandbox is its own. Functions
            // registered with atexit run after the destructors of the
            // static objects made later, that is during the run, which may
            // still write their settings.
            g_ownedFolder = folder;
            g_owner = ::getpid();
            std::atexit(leave);
        }
        return;
    }

    std::string parent = environment("TMPDIR");
    if (parent.empty() || parent.size() > 20 || parent.front() != '/')
        parent = "/tmp";
    std::string pattern = parent + "/krtest.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) // mode 0700
        fail("cannot make a folder in " + parent);
    const std::string root(buffer.data());

    const std::string home = root + "/home";
    for (const std::string& path : {home, home + "/.config", home + "/.local", home + "/.local/share",
                                    home + "/.local/state", home + "/.cache", root + "/run", root + "/tmp",
                                    root + "/appdata", root + "/etc-xdg"})
        makeFolder(path);
    set("HOME", home);
    set("XDG_CONFIG_HOME", home + "/.config");
    set("XDG_DATA_HOME", home + "/.local/share");
    set("XDG_STATE_HOME", home + "/.local/state");
    set("XDG_CACHE_HOME", home + "/.cache");
    set("XDG_RUNTIME_DIR", root + "/run");
    set("XDG_CONFIG_DIRS", root + "/etc-xdg");
    set("TMPDIR", root + "/tmp");
    set("KR_HOLVANE_APPDATA_DIR", root + "/appdata");
    set("MPLCONFIGDIR", home + "/.config/matplotlib");
    // No session bus: the user's is not the tests' to use, and without an
    // address the bus library starts one of its own on the X server of a
    // screen test (Qt's accessibility bridge asks for it), whose connection
    // stays open until the process ends. The bus's usual place in the
    // runtime folder, which stays empty, fails at once instead.
    set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/run/bus");
    set(kFolderVariable, root);
    set(kOwnerVariable, pid);

    ::execv("/proc/self/exe", argv);
    const int error = errno;
    KrRemoveTree(root);
    errno = error;
    fail("cannot restart the runner in " + root);
}

void KrSetTestSandboxResult(int status)
{
    g_status = status;
}
