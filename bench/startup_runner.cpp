// Starts the bench variants of a program (each linked with probe.cpp) one
// after another, alternating between them, and reports how long each took
// from just before posix_spawn to its first completed frame, and its peak
// resident memory at that moment. With --counts it then runs each COUNTS
// more times under callgrind and reports the instructions each executed
// from exec until its first frame and the start-up work after it were done,
// the figure that does not move with the machine's load.
//
//   startup_runner --name PROGRAM [--case CASE] --runs N [--warmup W]
//                  [--counts C [--profiles DIR]] --bare PATH [--layer PATH]
//
// Prints "figure PROGRAM_startup_ms[_CASE] <layer|bare> <median>", the same
// for maxrss_mib and for startup_minstr (with --counts: millions of
// instructions), and "note PROGRAM <text>" lines on stdout; run.sh turns
// them into the program's table. CASE tells apart several start-ups of one
// program, such as panview's with a small and a large picture. The last
// run of each under callgrind is kept in DIR as
// PROGRAM[_CASE].<layer|bare>.callgrind, with what came before the first
// frame in the same name with ".1" added. Ends with status 1 when any run
// failed, or when the two programs' windows do not have the same icon and
// style.

#include "stats.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double startupMs;
    double maxRssMiB;
    // The probe's digest of the window's icon and the style's name.
    std::string icon;
    std::string style;
};

struct Series {
    std::string path;
    std::vector<Sample> samples;
    std::vector<double> instructions;
    std::vector<double> afterFrame;
    // Where the last run under callgrind is kept, if anywhere.
    std::string profile;
    int failures = 0;
    int warmupFailures = 0;
    int countFailures = 0;
};

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A run that hangs must not stall the whole benchmark; it is killed and
// counted as failed. Under callgrind a program runs some fifty times slower.
constexpr int runTimeoutMs = 30000;
constexpr int countedRunTimeoutMs = 600000;

std::optional<Sample> runOnce(
    const std::string& path, const std::vector<std::string>& wrapper = {}, int timeoutMs = runTimeoutMs)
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

    std::vector<char*> argv;
    for (const std::string& word : wrapper)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(const_cast<char*>(path.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const long long started = monotonicNs();
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", path.c_str(), std::strerror(rc));
        close(fds[0]);
        return std::nullopt;
    }

    std::string output;
    const long long deadline = started + static_cast<long long>(timeoutMs) * 1000000LL;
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
        std::fprintf(stderr, "%s: no frame within %d ms\n", path.c_str(), timeoutMs);
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: ended abnormally (status %d)\n", path.c_str(), status);
        return std::nullopt;
    }
    const size_t at = output.find("probe ");
    long long paintedNs = 0;
    long maxRssKiB = 0;
    char icon[64] = {};
    char style[64] = {};
    if (at == std::string::npos
        || std::sscanf(output.c_str() + at, "probe %lld %ld %63s %63s", &paintedNs, &maxRssKiB, icon, style) != 4) {
        std::fprintf(stderr, "%s: no probe line in its output\n", path.c_str());
        return std::nullopt;
    }
    return Sample{static_cast<double>(paintedNs - started) / 1e6, static_cast<double>(maxRssKiB) / 1024.0, icon, style};
}

// The instructions counted in one output file of callgrind.
std::optional<double> totalIn(const std::string& file)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            return std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    }
    return std::nullopt;
}

struct Count {
    double total;
    double afterFrame;
};

// Runs the program once under callgrind. The probe has callgrind dump its
// counts at the first frame (into <out>.1) and stop collecting once
// start-up is done, so that what it writes at exit (<out>) is what came
// after the frame. With `keep`, both files are kept under that name for
// callgrind_annotate; otherwise they are removed.
std::optional<Count> countOnce(const std::string& path, const std::string& keep)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/startup_runner.XXXXXX";
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return std::nullopt;
    }
    const std::string out = dir + "/callgrind.out";
    const std::string beforeFrame = out + ".1";
    const std::optional<Sample> sample
        = runOnce(path, {"valgrind", "--tool=callgrind", "-q", "--callgrind-out-file=" + out}, countedRunTimeoutMs);
    const std::optional<double> before = totalIn(beforeFrame);
    const std::optional<double> after = totalIn(out);
    if (!keep.empty()) {
        std::rename(beforeFrame.c_str(), (keep + ".1").c_str());
        std::rename(out.c_str(), keep.c_str());
    }
    std::remove(beforeFrame.c_str());
    std::remove(out.c_str());
    rmdir(dir.c_str());
    if (!sample)
        return std::nullopt;
    if (!before || !after) {
        std::fprintf(
            stderr, "%s: callgrind wrote no count %s the first frame\n", path.c_str(), before ? "after" : "before");
        return std::nullopt;
    }
    return Count{*before + *after, *after};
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

void count(Series& series)
{
    if (const std::optional<Count> instructions = countOnce(series.path, series.profile)) {
        series.instructions.push_back(instructions->total);
        series.afterFrame.push_back(instructions->afterFrame);
    } else
        ++series.countFailures;
}

void printFigures(const std::string& name, const std::string& suffix, const char* variant, const Series& series)
{
    if (!series.samples.empty()) {
        std::printf("figure %s_startup_ms%s %s %.3f\n", name.c_str(), suffix.c_str(), variant,
            medianOf(series, &Sample::startupMs));
        std::printf("figure %s_maxrss_mib%s %s %.3f\n", name.c_str(), suffix.c_str(), variant,
            medianOf(series, &Sample::maxRssMiB));
    }
    if (!series.instructions.empty())
        std::printf("figure %s_startup_minstr%s %s %.3f\n", name.c_str(), suffix.c_str(), variant,
            bench::median(series.instructions) / 1e6);
}

int usage()
{
    std::fprintf(stderr,
        "usage: startup_runner --name PROGRAM [--case CASE] --runs N [--warmup W] [--counts C [--profiles DIR]] --bare "
        "PATH "
        "[--layer PATH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 30;
    int warmup = 2;
    int counts = 0;
    std::string profiles;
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
        else if (arg == "--counts")
            counts = std::max(0, std::atoi(value));
        else if (arg == "--profiles")
            profiles = value;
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
    if (!profiles.empty() && counts > 0) {
        mkdir(profiles.c_str(), 0755);
        bare.profile = profiles + "/" + name + suffix + ".bare.callgrind";
        layer.profile = profiles + "/" + name + suffix + ".layer.callgrind";
    }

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

    // Instructions vary little from run to run, so a few runs under
    // callgrind, each some fifty times slower than a timed one, suffice.
    for (int i = 0; i < counts; ++i) {
        count(bare);
        if (withLayer)
            count(layer);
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
    if (counts > 0) {
        auto describeCounts = [program, &label](const char* variant, const Series& series) {
            if (series.instructions.empty()) {
                std::printf("note %s start-up%s, %s, under callgrind: no run counted, %d failed.\n", program,
                    label.c_str(), variant, series.countFailures);
                return;
            }
            const auto [fewest, most] = std::minmax_element(series.instructions.begin(), series.instructions.end());
            std::printf("note %s start-up%s, %s, under callgrind: %zu run(s) counted, %d failed; %.2f–%.2f million "
                        "instructions from exec to the first frame and start-up done, of them %.3f million after "
                        "the frame (median).\n",
                program, label.c_str(), variant, series.instructions.size(), series.countFailures, *fewest / 1e6,
                *most / 1e6, bench::median(series.afterFrame) / 1e6);
        };
        if (withLayer)
            describeCounts("layer", layer);
        describeCounts("bare Qt", bare);
    }
    // A twin is a fair reference only with the icon and the style of the
    // program it stands beside.
    bool alike = true;
    if (withLayer && !layer.samples.empty() && !bare.samples.empty()) {
        const Sample& a = layer.samples.front();
        const Sample& b = bare.samples.front();
        if (a.icon != b.icon || a.style != b.style) {
            alike = false;
            std::printf("note %s start-up%s: the twins differ: the layer's window has icon %s and style %s, the bare "
                        "one's icon %s and style %s.\n",
                program, label.c_str(), a.icon.c_str(), a.style.c_str(), b.icon.c_str(), b.style.c_str());
        }
    }
    // A run that failed, warm-up or counted, is a program that does not
    // start as it should: the figures stand, the status says so.
    const int failures = bare.failures + bare.warmupFailures + bare.countFailures + layer.failures
        + layer.warmupFailures + layer.countFailures;
    return failures == 0 && alike ? 0 : 1;
}
