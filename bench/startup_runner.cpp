// Starts the bench variants of a program (each linked with probe.cpp) one
// after another, alternating between them, and reports how long each took
// from just before posix_spawn to its first completed frame, and its peak
// resident memory at that moment.
//
//   startup_runner --name PROGRAM [--case CASE] --runs N [--warmup W] --bare PATH [--layer PATH]
//
// Prints "figure PROGRAM_startup_ms[_CASE] <layer|bare> <median>", the same
// for maxrss_mib, and "note PROGRAM <text>" lines on stdout; run.sh turns
// them into the program's table. CASE tells apart several start-ups of one
// program, such as panview's with a small and a large picture. Ends with
// status 1 when any run failed.

#include "stats.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double startupMs;
    double maxRssMiB;
};

struct Series {
    std::string path;
    std::vector<Sample> samples;
    int failures = 0;
    int warmupFailures = 0;
};

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A run that hangs must not stall the whole benchmark; it is killed and
// counted as failed.
constexpr int runTimeoutMs = 30000;

std::optional<Sample> runOnce(const std::string& path)
{
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const long long started = monotonicNs();
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", path.c_str(), std::strerror(rc));
        close(fds[0]);
        return std::nullopt;
    }

    std::string output;
    const long long deadline = started + static_cast<long long>(runTimeoutMs) * 1000000LL;
    bool timedOut = false;
    for (;;) {
        const long long left = (deadline - monotonicNs()) / 1000000LL;
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        char buffer[512];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}

    if (timedOut) {
        std::fprintf(stderr, "%s: no frame within %d ms\n", path.c_str(), runTimeoutMs);
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: ended abnormally (status %d)\n", path.c_str(), status);
        return std::nullopt;
    }
    const size_t at = output.find("probe ");
    long long paintedNs = 0;
    long maxRssKiB = 0;
    if (at == std::string::npos || std::sscanf(output.c_str() + at, "probe %lld %ld", &paintedNs, &maxRssKiB) != 2) {
        std::fprintf(stderr, "%s: no probe line in its output\n", path.c_str());
        return std::nullopt;
    }
    return Sample{static_cast<double>(paintedNs - started) / 1e6, static_cast<double>(maxRssKiB) / 1024.0};
}

double medianOf(const Series& series, double Sample::*field)
{
    std::vector<double> values;
    for (const Sample& sample : series.samples)
        values.push_back(sample.*field);
    return bench::median(values);
}

double spreadOf(const Series& series, double Sample::*field, bool wantMax)
{
    double result = 0.0;
    bool first = true;
    for (const Sample& sample : series.samples) {
        const double v = sample.*field;
        if (first || (wantMax ? v > result : v < result))
            result = v;
        first = false;
    }
    return result;
}

std::optional<Sample> record(Series& series, bool counted)
{
    const std::optional<Sample> sample = runOnce(series.path);
    if (!sample)
        ++(counted ? series.failures : series.warmupFailures);
    else if (counted)
        series.samples.push_back(*sample);
    return sample;
}

void printFigures(const std::string& name, const std::string& suffix, const char* variant, const Series& series)
{
    if (series.samples.empty())
        return;
    std::printf("figure %s_startup_ms%s %s %.3f\n", name.c_str(), suffix.c_str(), variant,
        medianOf(series, &Sample::startupMs));
    std::printf("figure %s_maxrss_mib%s %s %.3f\n", name.c_str(), suffix.c_str(), variant,
        medianOf(series, &Sample::maxRssMiB));
}

int usage()
{
    std::fprintf(stderr,
        "usage: startup_runner --name PROGRAM [--case CASE] --runs N [--warmup W] --bare PATH [--layer PATH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 30;
    int warmup = 2;
    std::string name;
    std::string suffix;
    std::string label;
    Series bare;
    Series layer;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];
        if (arg == "--runs")
            runs = std::max(1, std::atoi(value));
        else if (arg == "--warmup")
            warmup = std::max(0, std::atoi(value));
        else if (arg == "--name")
            name = value;
        else if (arg == "--case") {
            suffix = std::string("_") + value;
            label = std::string(" (") + value + ")";
        } else if (arg == "--bare")
            bare.path = value;
        else if (arg == "--layer")
            layer.path = value;
        else
            return usage();
    }
    if (name.empty() || bare.path.empty())
        return usage();
    const bool withLayer = !layer.path.empty();

    // Warm-up runs bring both programs and their libraries into the page
    // cache, so the first counted run of either is not penalised for it.
    for (int i = 0; i < warmup; ++i) {
        record(bare, false);
        if (withLayer)
            record(layer, false);
    }
    // The order flips from pair to pair, so any effect of going first or
    // second in a pair falls on both programs equally. The two runs of a
    // pair see nearly the same machine load, so their ratio is kept too.
    std::vector<double> pairRatios;
    for (int i = 0; i < runs; ++i) {
        std::optional<Sample> bareSample;
        std::optional<Sample> layerSample;
        if (withLayer && i % 2) {
            layerSample = record(layer, true);
            bareSample = record(bare, true);
        } else {
            bareSample = record(bare, true);
            if (withLayer)
                layerSample = record(layer, true);
        }
        if (bareSample && layerSample && bareSample->startupMs > 0)
            pairRatios.push_back(layerSample->startupMs / bareSample->startupMs);
    }

    if (withLayer)
        printFigures(name, suffix, "layer", layer);
    printFigures(name, suffix, "bare", bare);

    if (!pairRatios.empty())
        std::printf("figure %s_startup_ms%s pairs %.3f\n", name.c_str(), suffix.c_str(), bench::median(pairRatios));

    const char* program = name.c_str();
    std::printf("note %s start-up%s: %d runs of each program counted after %d warm-up run(s), alternating.\n", program,
        label.c_str(), runs, warmup);
    auto describe = [program, &label](const char* variant, const Series& series) {
        std::printf(
            "note %s start-up%s, %s: %zu good run(s), %d failed; start-up %.2f–%.2f ms, max RSS %.2f–%.2f MiB.\n",
            program, label.c_str(), variant, series.samples.size(), series.failures,
            spreadOf(series, &Sample::startupMs, false), spreadOf(series, &Sample::startupMs, true),
            spreadOf(series, &Sample::maxRssMiB, false), spreadOf(series, &Sample::maxRssMiB, true));
    };
    if (withLayer)
        describe("layer", layer);
    describe("bare Qt", bare);
    // A run that failed, warm-up or counted, is a program that does not
    // start as it should: the figures stand, the status says so.
    const int failures = bare.failures + bare.warmupFailures + layer.failures + layer.warmupFailures;
    return failures == 0 ? 0 : 1;
}
