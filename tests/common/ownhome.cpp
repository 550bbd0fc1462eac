// Linked into every test program: before main, HOME is a new temporary folder of this run,
// removed at its end, and the XDG folders lie below it (~/.config, ...), so that no test reads
// or writes the developer's own files (Qt's file dialog history, the program INI file,
// autostart entries) and parallel tests do not share them. A test that needs other folders
// sets them itself.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string OwnHome;

void RemoveOwnHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(OwnHome, ignored);
}

const bool Prepared = [] {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnevik-test-home-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();  // nowhere to run safely
    OwnHome = pattern;
    std::atexit(RemoveOwnHome);
    setenv("HOME", OwnHome.c_str(), 1);
    // Derived from HOME, also for the programs a test starts with a HOME of their own.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        unsetenv(name);
    return true;
}();

}  // namespace
