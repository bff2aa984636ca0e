#!/usr/bin/env bash
# Benchmarks of dotpick against the same window written straight against Qt
# (bench/bare_dotpick.cpp), printed as a Markdown table.
#
#   bench/run.sh <build-dir>
#
# The same start-up and memory figures for colshow (bench/bare_colshow.cpp),
# and colshow's form built from its description against the same form built
# in code on the layer (bench/formread_colshow.cpp), in a second table.
#
# Targets:
#   start-up to the first painted frame, median:  dotpick / bare <= 1.10
#   peak memory (max RSS at that frame), median:   dotpick / bare <= 1.10
#   full stop typed to the word list shown:        median and 99th percentile
#                                                  under 1 ms (1000 us)
#
# The build dir is configured with Ninja in Release mode if it has not been
# configured yet. Everything runs under one Xvfb server.
#
# RUNS (default 30) is how many times each program is started;
# KEY_PRESSES (default 2000) is how many full stops each variant times;
# FORM_BUILDS (default 300) is how many times colshow's form is built each way.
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
    # colshow's figures carry its name, so that they stand apart from dotpick's.
    "$bin/bench_startup_runner" --runs "${RUNS:-30}" --bare "$bin/bench_bare_colshow" --layer "$bin/bench_colshow" \
        | sed -e 's/^figure /figure colshow_/' -e '/^note: /s/dotpick/colshow/g' -e 's/^note: /note: colshow /'
    "$bin/bench_formread_colshow" --iterations "${FORM_BUILDS:-300}" \
        | sed -e 's/^figure /figure colshow_/' -e 's/^note: /note: colshow /' \
        || echo "note: colshow form building ended abnormally."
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
    function ratioRow(label, name, unit, limit,    both, r) {
        both = ((name ",layer") in seen) && ((name ",bare") in seen) && value[name ",bare"] > 0
        r = both ? value[name ",layer"] / value[name ",bare"] : 0
        printf "| %s | %s | %s | %s | dotpick / bare ≤ %.2f | %s |\n", label, cell(name, "layer", unit),
            cell(name, "bare", unit), both ? sprintf("%.3f", r) : "—", limit,
            both ? (r <= limit ? "met" : "not met") : "—"
    }
    function limitRow(label, name, unit, limit,    has, r) {
        has = (name ",layer") in seen
        r = has && ((name ",bare") in seen) && value[name ",bare"] > 0 ? sprintf("%.3f", value[name ",layer"] / value[name ",bare"]) : "—"
        printf "| %s | %s | %s | %s | dotpick < %d µs | %s |\n", label, cell(name, "layer", unit),
            cell(name, "bare", unit), r, limit, has ? (value[name ",layer"] < limit ? "met" : "not met") : "—"
    }
    END {
        print "| Measure | dotpick | bare Qt | dotpick / bare | Target | Verdict |"
        print "| --- | ---: | ---: | ---: | --- | --- |"
        ratioRow("Start-up to first painted frame, median", "startup_ms", "ms", 1.10)
        ratioRow("Peak memory (max RSS at first frame), median", "maxrss_mib", "MiB", 1.10)
        limitRow("Full stop to word list shown, median", "key_us_median", "µs", 1000)
        limitRow("Full stop to word list shown, 99th percentile", "key_us_p99", "µs", 1000)
        if (noteCount) print ""
        for (i = 1; i <= noteCount; ++i) if (notes[i] !~ /^note: colshow/) print "- " substr(notes[i], 7)
    }
' <<<"$results"

echo
awk '
    $1 == "figure" && $2 ~ /^colshow_/ { value[$2 "," $3] = $4; seen[$2 "," $3] = 1 }
    $1 == "note:" && $2 == "colshow" { notes[++noteCount] = $0 }
    function cell(name, variant, unit) {
        return ((name "," variant) in seen) ? sprintf("%.1f %s", value[name "," variant], unit) : "—"
    }
    function ratioRow(label, name, a, b, unit, limit, what,    both, r) {
        both = ((name "," a) in seen) && ((name "," b) in seen) && value[name "," b] > 0
        r = both ? value[name "," a] / value[name "," b] : 0
        printf "| %s | %s | %s | %s | %s ≤ %.2f | %s |\n", label, cell(name, a, unit), cell(name, b, unit),
            both ? sprintf("%.3f", r) : "—", what, limit, both ? (r <= limit ? "met" : "not met") : "—"
    }
    END {
        print "| Measure | colshow | reference | ratio | Target | Verdict |"
        print "| --- | ---: | ---: | ---: | --- | --- |"
        ratioRow("Start-up to first painted frame, median (reference: bare Qt)", "colshow_startup_ms", "layer", "bare", "ms", 1.10, "colshow / bare")
        ratioRow("Peak memory (max RSS at first frame), median (reference: bare Qt)", "colshow_maxrss_mib", "layer", "bare", "MiB", 1.10, "colshow / bare")
        ratioRow("Form built from its description, median (reference: the same form in layer code)", "colshow_formread_us", "read", "code", "µs", 1.20, "read / code")
        if (noteCount) print ""
        for (i = 1; i <= noteCount; ++i) print "- " substr(notes[i], 15)
    }
' <<<"$results"
