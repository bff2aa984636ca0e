#!/usr/bin/env bash
# Benchmarks of dotpick and pwdform against the same windows written straight
# against Qt (bench/bare_dotpick.cpp, bench/bare_pwdform.cpp), printed as
# Markdown tables.
#
#   bench/run.sh <build-dir>
#
# Targets:
#   start-up to the first painted frame, median:  dotpick / bare <= 1.10
#   peak memory (max RSS at that frame), median:   dotpick / bare <= 1.10
#   full stop typed to the word list shown:        median and 99th percentile
#                                                  under 1 ms (1000 us)
#   pwdform: start-up and memory as above; one keystroke in Edit1 to the
#   fields' new state, hash check included: median under 50 ms
#
# The build dir is configured with Ninja in Release mode if it has not been
# configured yet. Everything runs under one Xvfb server.
#
# RUNS (default 30) is how many times each program is started;
# KEY_PRESSES (default 2000) is how many full stops each variant times;
# PWDFORM_ROUNDS (default 30) how many times the password is typed in full.
# The script reports figures only: it does not judge them by its exit status.

set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(dirname "$here")

if [[ ${1:-} == --inside-xvfb ]]; then
    bin=$2
    "$bin/bench_startup_runner" --runs "${RUNS:-30}" --bare "$bin/bench_bare_dotpick" --layer "$bin/bench_dotpick"
    for variant in dotpick bare; do
        "$bin/bench_keystroke_$variant" --iterations "${KEY_PRESSES:-2000}" \
            || echo "note: the $variant keystroke benchmark ended abnormally."
    done
    "$bin/bench_startup_runner" --runs "${RUNS:-30}" --bare "$bin/bench_bare_pwdform" --layer "$bin/bench_pwdform" \
        | sed -e 's/^figure /figure pwdform_/' -e 's/^note: /note: pwdform /'
    "$bin/bench_keystroke_pwdform" --rounds "${PWDFORM_ROUNDS:-30}" \
        || echo "note: the pwdform keystroke benchmark ended abnormally."
    exit 0
fi

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <build-dir>" >&2
    exit 2
fi
mkdir -p "$1"
build=$(cd "$1" && pwd)
log=$build/bench-build.log
: >"$log"

if ! { [[ -f $build/build.ninja ]] || cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >>"$log" 2>&1; } \
    || ! cmake --build "$build" --target benchmarks >>"$log" 2>&1; then
    echo "The benchmarks do not build; see $log." >&2
    tail -n 30 "$log" >&2
    exit 1
fi
bin=$build/bench

runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
chmod 700 "$runtime_dir"

results=$(env XDG_RUNTIME_DIR="$runtime_dir" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    bash "$here/run.sh" --inside-xvfb "$bin" 2>"$build/bench-run.log")

awk '
    $1 == "figure" { value[$2 "," $3] = $4; seen[$2 "," $3] = 1 }
    $1 == "note:" { notes[++noteCount] = $0 }
    function cell(name, variant, unit) {
        return ((name "," variant) in seen) ? sprintf("%.1f %s", value[name "," variant], unit) : "—"
    }
    function ratioRow(label, name, unit, limit, program,    both, r) {
        both = ((name ",layer") in seen) && ((name ",bare") in seen) && value[name ",bare"] > 0
        r = both ? value[name ",layer"] / value[name ",bare"] : 0
        printf "| %s | %s | %s | %s | %s / bare ≤ %.2f | %s |\n", label, cell(name, "layer", unit),
            cell(name, "bare", unit), both ? sprintf("%.3f", r) : "—", program == "" ? "dotpick" : program, limit,
            both ? (r <= limit ? "met" : "not met") : "—"
    }
    function limitRow(label, name, unit, limit,    has, r) {
        has = (name ",layer") in seen
        r = has && ((name ",bare") in seen) && value[name ",bare"] > 0 ? sprintf("%.3f", value[name ",layer"] / value[name ",bare"]) : "—"
        printf "| %s | %s | %s | %s | dotpick < %d µs | %s |\n", label, cell(name, "layer", unit),
            cell(name, "bare", unit), r, limit, has ? (value[name ",layer"] < limit ? "met" : "not met") : "—"
    }
    function msRow(label, name, limit,    has) {
        has = (name ",layer") in seen
        printf "| %s | %s | %s | %s | pwdform < %d ms | %s |\n", label, cell(name, "layer", "ms"), cell(name, "bare", "ms"),
            ((has && value[name ",bare"] > 0) ? sprintf("%.3f", value[name ",layer"] / value[name ",bare"]) : "—"), limit,
            (has ? ((value[name ",layer"] < limit) ? "met" : "not met") : "—")
    }
    END {
        print "| Measure | dotpick | bare Qt | dotpick / bare | Target | Verdict |"
        print "| --- | ---: | ---: | ---: | --- | --- |"
        ratioRow("Start-up to first painted frame, median", "startup_ms", "ms", 1.10)
        ratioRow("Peak memory (max RSS at first frame), median", "maxrss_mib", "MiB", 1.10)
        limitRow("Full stop to word list shown, median", "key_us_median", "µs", 1000)
        limitRow("Full stop to word list shown, 99th percentile", "key_us_p99", "µs", 1000)
        if (("pwdform_startup_ms,layer" in seen) || ("pwdform_key_ms_median,layer" in seen)) {
            print ""
            print "| Measure | pwdform | bare Qt | pwdform / bare | Target | Verdict |"
            print "| --- | ---: | ---: | ---: | --- | --- |"
            ratioRow("Start-up to first painted frame, median", "pwdform_startup_ms", "ms", 1.10, "pwdform")
            ratioRow("Peak memory (max RSS at first frame), median", "pwdform_maxrss_mib", "MiB", 1.10, "pwdform")
            msRow("Keystroke in Edit1 to the new state of the fields, median (bare: the hash check alone)", "pwdform_key_ms_median", 50)
            msRow("The same, 99th percentile", "pwdform_key_ms_p99", 50)
        }
        if (noteCount) print ""
        for (i = 1; i <= noteCount; ++i) print "- " substr(notes[i], 7)
    }
' <<<"$results"
