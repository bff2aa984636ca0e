#!/usr/bin/env bash
# Benchmarks of the programs against the same windows written straight
# against Qt (bench/bare_<program>.cpp), printed as Markdown tables.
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
#   dotpick's memo, each at two sizes ten times apart so that the growth
#   shows: Lines.Assign of 10,000 lines; a full stop typed at the end of
#   10,000 lines; a keystroke in a line of 100,000 characters without
#   spaces (under 50 ms).
#   dropfield, start-up and peak memory:           dropfield / bare <= 1.10 each
#                                                  (bench/bare_dropfield.cpp)
#   panview, 800 x 600 picture: start-up and peak memory as above
#   panview, 8000 x 6000 picture: peak memory <= bare + 1.1 x the decoded
#                                  picture; one scroll step (position change
#                                  to repainted frame) <= 1.2 x the small one's
#   pwdform: start-up and memory as above; one keystroke in Edit1 to the
#   fields' new state, hash check included: median under 50 ms
#   overlabel: start-up and memory as above (bench/bare_overlabel.cpp); its
#   form read with the picture it carries: median under 2 ms
#
# The build dir is configured with Ninja in Release mode if it has not been
# configured yet. Everything runs under one Xvfb server.
#
# RUNS (default 30) is how many times each program is started;
# KEY_PRESSES (default 2000) is how many full stops each variant times;
# MEMO_RUNS (default 5) is how many times each memo measure is taken.
# LARGE_RUNS (default 10) is how many times each program is started with
# the large picture; SCROLL_STEPS (default 2000) how many steps are timed.
# PWDFORM_ROUNDS (default 30) how many times the password is typed in full.
# FORM_BUILDS (default 300) is how many times colshow's form is built each way.
# FORM_READS (default 300) is how many times overlabel's form is read.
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
    # The memo of dotpick at two sizes.
    "$bin/bench_memo_dotpick" --runs "${MEMO_RUNS:-5}" || echo "note: the memo benchmark ended abnormally."
    # dropfield's figures and notes carry its name, for a table of their own.
    "$bin/bench_startup_runner" --runs "${RUNS:-30}" --name dropfield \
        --bare "$bin/bench_bare_dropfield" --layer "$bin/bench_dropfield" \
        | sed -e 's/^figure /figure dropfield_/' -e 's/^note: /dropfield-note: /'
    # panview, with the 800 x 600 picture and with the 8000 x 6000 one; the
    # figures are renamed so that they do not mix with dotpick's.
    "$bin/bench_startup_runner" --runs "${RUNS:-30}" --bare "$bin/bench_bare_panview_small" \
        --layer "$bin/bench_panview_small" | sed -n 's/^figure \([a-z_]*\) /figure panview_\1 /p'
    "$bin/bench_startup_runner" --runs "${LARGE_RUNS:-10}" --warmup 1 --bare "$bin/large/bench_bare_panview_large" \
        --layer "$bin/large/bench_panview_large" | sed -n 's/^figure \([a-z_]*\) /figure panview_large_\1 /p'
    for size in small large; do
        dir=$bin
        [[ $size == large ]] && dir=$bin/large
        "$dir/bench_scroll_panview_$size" --iterations "${SCROLL_STEPS:-2000}" \
            || echo "note: the $size scroll benchmark ended abnormally."
    done
    "$bin/bench_startup_runner" --runs "${RUNS:-30}" --bare "$bin/bench_bare_pwdform" --layer "$bin/bench_pwdform" \
        | sed -e 's/^figure /figure pwdform_/' -e 's/^note: /note: pwdform /'
    "$bin/bench_keystroke_pwdform" --rounds "${PWDFORM_ROUNDS:-30}" \
        || echo "note: the pwdform keystroke benchmark ended abnormally."
    # colshow's figures carry its name, so that they stand apart from dotpick's.
    "$bin/bench_startup_runner" --runs "${RUNS:-30}" --bare "$bin/bench_bare_colshow" --layer "$bin/bench_colshow" \
        | sed -e 's/^figure /figure colshow_/' -e '/^note: /s/dotpick/colshow/g' -e 's/^note: /note: colshow /'
    "$bin/bench_formread_colshow" --iterations "${FORM_BUILDS:-300}" \
        | sed -e 's/^figure /figure colshow_/' -e 's/^note: /note: colshow /' \
        || echo "note: colshow form building ended abnormally."
    # overlabel: start-up and memory against bare Qt, and its form read with
    # the picture it carries; every line carries its name.
    "$bin/bench_startup_runner" --runs "${RUNS:-30}" --name overlabel \
        --bare "$bin/bench_bare_overlabel" --layer "$bin/bench_overlabel" \
        | sed -e 's/^figure /figure overlabel_/' -e 's/^note: /overlabel-note: /'
    "$bin/bench_formread_overlabel" --iterations "${FORM_READS:-300}" | sed -e 's/^note: /overlabel-note: /' \
        || echo "overlabel-note: form reading ended abnormally."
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
    function growthRow(label, small, large, unit, limit,    has, growth, target, verdict) {
        has = (large ",layer") in seen
        growth = (has && ((small ",layer") in seen) && value[small ",layer"] > 0) ? sprintf("%.1f", value[large ",layer"] / value[small ",layer"]) : "—"
        target = (limit > 0) ? sprintf("< %d %s", limit, unit) : "—"
        verdict = (limit > 0 && has) ? ((value[large ",layer"] < limit) ? "met" : "not met") : "—"
        printf "| %s | %s | %s | %s | %s | %s |\n", label, cell(small, "layer", unit), cell(large, "layer", unit), growth, target, verdict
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
        print ""
        print "| dotpick memo, median | 10x smaller | full size | growth | Target | Verdict |"
        print "| --- | ---: | ---: | ---: | --- | --- |"
        growthRow("Lines.Assign of 10,000 lines", "memo_assign_1000", "memo_assign_10000", "ms", 0)
        growthRow("Full stop at the end of 10,000 lines", "memo_stop_1000", "memo_stop_10000", "ms", 0)
        growthRow("Keystroke in a 100,000-character line without spaces", "memo_longline_10000", "memo_longline_100000", "ms", 50)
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

        # panview: 8000 x 6000 x 4 bytes decoded, in MiB.
        decoded = 8000 * 6000 * 4 / 1048576
        print ""
        print "| Measure | panview | bare Qt | panview / bare | Target |"
        print "| --- | ---: | ---: | ---: | --- |"
        pair("Start-up to first painted frame, 800 x 600, median", "panview_startup_ms", "ms", "≤ 1.10")
        pair("Peak memory at first frame, 800 x 600, median", "panview_maxrss_mib", "MiB", "≤ 1.10")
        pair("Start-up to first painted frame, 8000 x 6000, median", "panview_large_startup_ms", "ms", "")
        pair("Peak memory at first frame, 8000 x 6000, median", "panview_large_maxrss_mib", "MiB", "")
        if (("panview_large_maxrss_mib,layer" in seen) && ("panview_large_maxrss_mib,bare" in seen))
            printf "| Peak memory, 8000 x 6000, against bare + 1.1 x %.1f MiB decoded | %.1f MiB | %.1f MiB | | ≤ %.1f MiB |\n",
                decoded, value["panview_large_maxrss_mib,layer"], value["panview_large_maxrss_mib,bare"],
                value["panview_large_maxrss_mib,bare"] + 1.1 * decoded
        small = value["scroll_us_median,800x600"]; large = value["scroll_us_median,8000x6000"]
        printf "| Scroll step, median, 800 x 600 / 8000 x 6000 | %s / %s | | %s | large / small ≤ 1.2 |\n",
            cell("scroll_us_median", "800x600", "µs"), cell("scroll_us_median", "8000x6000", "µs"),
            ((small > 0 && large > 0) ? sprintf("%.3f", large / small) : "—")
        printf "| Scroll step, 99th percentile, 800 x 600 / 8000 x 6000 | %s / %s | | | |\n",
            cell("scroll_us_p99", "800x600", "µs"), cell("scroll_us_p99", "8000x6000", "µs")
    }
    function pair(label, name, unit, target,    both) {
        both = ((name ",layer") in seen) && ((name ",bare") in seen) && value[name ",bare"] > 0
        printf "| %s | %s | %s | %s | %s |\n", label, cell(name, "layer", unit), cell(name, "bare", unit),
            both ? sprintf("%.3f", value[name ",layer"] / value[name ",bare"]) : "—", target
        for (i = 1; i <= noteCount; ++i) if (notes[i] !~ /^note: colshow/) print "- " substr(notes[i], 7)
    }
' <<<"$results"

echo
awk '
    $1 == "figure" && $2 ~ /^dropfield_/ { name = substr($2, 11); value[name "," $3] = $4; seen[name "," $3] = 1 }
    $1 == "dropfield-note:" { notes[++noteCount] = substr($0, 17) }
    function cell(name, variant, unit) {
        return ((name "," variant) in seen) ? sprintf("%.1f %s", value[name "," variant], unit) : "—"
    }
    function ratioRow(label, name, unit, limit,    both, r) {
        both = ((name ",layer") in seen) && ((name ",bare") in seen) && value[name ",bare"] > 0
        r = both ? value[name ",layer"] / value[name ",bare"] : 0
        printf "| %s | %s | %s | %s | dropfield / bare ≤ %.2f | %s |\n", label, cell(name, "layer", unit),
            cell(name, "bare", unit), both ? sprintf("%.3f", r) : "—", limit,
            both ? (r <= limit ? "met" : "not met") : "—"
    }
    END {
        print "| Measure | dropfield | bare Qt | dropfield / bare | Target | Verdict |"
        print "| --- | ---: | ---: | ---: | --- | --- |"
        ratioRow("Start-up to first painted frame, median", "startup_ms", "ms", 1.10)
        ratioRow("Peak memory (max RSS at first frame), median", "maxrss_mib", "MiB", 1.10)
        if (noteCount) print ""
        for (i = 1; i <= noteCount; ++i) print "- " notes[i]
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

# overlabel's table.
echo
awk '
    $1 == "figure" && $2 ~ /^overlabel_/ { value[$2 "," $3] = $4; seen[$2 "," $3] = 1 }
    $1 == "overlabel-note:" { notes[++noteCount] = substr($0, 17) }
    function cell(key, unit) { return (key in seen) ? sprintf("%.1f %s", value[key], unit) : "—" }
    function ratioRow(label, name, unit,    both, r) {
        both = ((name ",layer") in seen) && ((name ",bare") in seen) && value[name ",bare"] > 0
        r = both ? value[name ",layer"] / value[name ",bare"] : 0
        printf "| %s | %s | %s | %s | overlabel / bare ≤ 1.10 | %s |\n", label, cell(name ",layer", unit),
            cell(name ",bare", unit), both ? sprintf("%.3f", r) : "—", both ? (r <= 1.10 ? "met" : "not met") : "—"
    }
    END {
        print "| Measure | overlabel | bare Qt | overlabel / bare | Target | Verdict |"
        print "| --- | ---: | ---: | ---: | --- | --- |"
        ratioRow("Start-up to first painted frame, median", "overlabel_startup_ms", "ms")
        ratioRow("Peak memory (max RSS at first frame), median", "overlabel_maxrss_mib", "MiB")
        key = "overlabel_formread_us,read"
        printf "| Form read with its picture, median | %s | | | < 2000 µs | %s |\n", cell(key, "µs"),
            (key in seen) ? (value[key] < 2000 ? "met" : "not met") : "—"
        printf "| The same, 99th percentile | %s | | | | |\n", cell("overlabel_formread_us,read_p99", "µs")
        printf "| Of which: JSON parse / picture decode, median | %s / %s | | | | |\n",
            cell("overlabel_formread_us,parse", "µs"), cell("overlabel_formread_us,decode", "µs")
        if (noteCount) print ""
        for (i = 1; i <= noteCount; ++i) print "- " notes[i]
    }
' <<<"$results"
