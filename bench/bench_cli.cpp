// The start of tarnevik-cli for a Qt Core command, against a bare start of a process: the
// tool loads no Gui library, so "termine" should cost a few milliseconds over "true".

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char **environ;

namespace {

void Run(benchmark::State &state, std::string program, std::string arg1, std::string arg2)
{
    char *argv[] = {program.data(), arg1.empty() ? nullptr : arg1.data(), arg2.empty() ? nullptr : arg2.data(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
}

void BM_CliTermine(benchmark::State &state)
{
    Run(state, TARNEVIK_RUNTIME_DIR "/tarnevik-cli", "termine", "2026");
}
BENCHMARK(BM_CliTermine)->Unit(benchmark::kMillisecond);

void BM_CliVersion(benchmark::State &state)
{
    Run(state, TARNEVIK_RUNTIME_DIR "/tarnevik-cli", "--version", "");
}
BENCHMARK(BM_CliVersion)->Unit(benchmark::kMillisecond);

void BM_BareProcess(benchmark::State &state)
{
    Run(state, "/bin/true", "", "");
}
BENCHMARK(BM_BareProcess)->Unit(benchmark::kMillisecond);

}  // namespace
