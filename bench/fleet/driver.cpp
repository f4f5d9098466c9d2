// Jobs over many panels: the tool's `fleet read` against the simulated station answering at the
// first poll. Wall time against the floor a perfect scheduler would reach, ceil(panels / jobs) times
// one panel's read, as a ratio; and the tool's peak memory. Each run is a fresh process with a fresh
// book; the station is one process for the whole bench.
//
//   fleet_bench [RUNS]     (default 5 runs of each case; medians)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The station inherits the driver's own environment; the tool is given a fixed environment of its
// own instead.
extern char** environ;

namespace {

// Passed to the tool as --poll-ms and repeated in the report.
const char* const kPollMs = "200";

// Stays at zero time and memory with code -1 when the spawn fails; code is also -1 when the tool
// does not exit normally.
struct Run {
    double seconds = 0;
    double peakMiB = 0;
    int code = -1;
};

// Starts the station; its port from the first line it prints.
pid_t startStation(int panels, std::string& port) {
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // For 1000 panels the range is "1-1000:123456".
    std::string range = "1-" + std::to_string(panels) + ":123456";
    std::vector<std::string> args = {STATION, "--panels", range, "--no-data", "0", "--quiet"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return -1;
    // The parent closes its write end so that read() sees end of file if the station dies before
    // finishing its first line.
    close(out[1]);
    std::string line;
    char c = 0;
    // Reading one byte at a time stops exactly at the first newline.
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    // A line ending in ":40123" gives "40123"; a line without ':' is taken whole, since npos + 1
    // wraps to 0.
    port = line.substr(line.rfind(':') + 1);
    return pid;
}

// Wipes and recreates home, so each run starts with no book and an empty data folder, then waits
// for the tool with wait4 to get its resource usage.
Run fleetRead(const std::string& port, int panels, int jobs, const std::filesystem::path& home) {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const std::string book = (home / "book.sqlite").string();
    std::vector<std::string> args = {CLI,
                                     "--book",
                                     book,
                                     "fleet",
                                     "read",
                                     "--server",
                                     "127.0.0.1:" + port,
                                     "--panels",
                                     "1-" + std::to_string(panels),
                                     "--jobs",
                                     std::to_string(jobs),
                                     "--poll-ms",
                                     kPollMs};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // This is the tool's whole environment: its data folder under home, the password, and PATH.
    const std::string data = "XDG_DATA_HOME=" + (home / "data").string();
    std::vector<std::string> env = {data, "ZOREL8Z_PASSWORD=123456", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    Run r;
    // The clock starts before the spawn, so process start-up counts in the wall time.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        return r;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // On Linux ru_maxrss is in KiB, so dividing by 1024 gives MiB.
    r.peakMiB = double(usage.ru_maxrss) / 1024.0;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Sorts a copy and takes the upper middle on even sizes: {1,2,3,4} gives 3. An empty vector gives
// 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // A non-numeric or zero argument becomes 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("fleet-bench-" + std::to_string(getpid()));
    std::string port;
    // One station serves panels 1-1000 for every case; 1000 is the largest case.
    const pid_t station = startStation(1000, port);
    if (station <= 0 || port.empty()) {
        std::fprintf(stderr, "fleet_bench: the station did not start\n");
        return 1;
    }
    struct Case {
        int panels;
        int jobs;
        std::vector<double> seconds, mib;
    };
    // The first case, one panel with one job, is the baseline from which the floors of the others
    // are derived.
    std::vector<Case> cases = {{1, 1, {}, {}}, {100, 20, {}, {}}, {1000, 50, {}, {}}};
    bool failed = false;
    // Each round runs every case once, so the cases are interleaved.
    for (int k = 0; k < runs; ++k)
        for (Case& c : cases) {
            const Run r = fleetRead(port, c.panels, c.jobs, home);
            // A failed run is still recorded in the medians; it only makes the exit code 1.
            if (r.code != 0) {
                std::fprintf(stderr, "fleet_bench: %d panels, %d jobs: exit %d\n", c.panels, c.jobs, r.code);
                failed = true;
            }
            c.seconds.push_back(r.seconds);
            c.mib.push_back(r.peakMiB);
        }
    kill(station, SIGTERM);
    waitpid(station, nullptr, 0);
    std::filesystem::remove_all(home);
    const double one = median(cases[0].seconds);
    std::printf("one panel (4 blocks, poll %s ms): %.2f s, peak %.1f MiB\n", kPollMs, one,
                median(cases[0].mib));
    for (size_t i = 1; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // 100 panels over 20 jobs gives a floor of 5 × one; 1000 over 50 gives 20 × one. A ratio
        // of 1.00 means no loss to scheduling.
        const double floor = std::ceil(double(c.panels) / c.jobs) * one;
        const double wall = median(c.seconds);
        std::printf(
            "%d panels, --jobs %d: %.2f s, floor %.2f s, ratio %.2fx, peak %.1f MiB (medians of %d)\n",
            c.panels, c.jobs, wall, floor, wall / floor, median(c.mib), runs);
    }
    return failed ? 1 : 0;
}
