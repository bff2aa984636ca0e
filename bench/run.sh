#!/usr/bin/env bash
# Benchmarks of the programs, each against the same window written straight
# against Qt (bench/bare_<program>.cpp) or against the same work done
# another way, printed as one Markdown table per program.
#
#   bench/run.sh [--quick | --check] <build-dir> [program...]
#
# Without programs named, every program is measured. --quick takes few
# samples of each measure, enough to see that everything still runs (about
# two minutes once built, most of it in pwdform's costliest hash and under
# callgrind); its figures are too noisy to judge the targets by. --check is
# --quick without panview's large picture under callgrind, for CI on a
# small machine.
#
# The build dir is configured with Ninja in Release mode if it has not been
# configured yet. Everything runs under one Xvfb server, inside a session
# bus of its own (dbus-run-session, with the whole-program tests' bus
# configuration, which starts no services), so that no program autolaunches
# one; nothing the run started may be left running after it.
#
# Every benchmark program prints lines of two kinds on stdout:
#   figure <program>_<measure> <variant> <value>
#   note <program> <text>
# where the variant is "layer" or "bare" for a program and its bare-Qt twin,
# or names the case measured (a picture's size, "read" or "code"). A figure
# is a median unless its measure or its variant ends in _min, _p99 or _max.
# Each program has a section below that runs its benchmarks, and a table
# that says which figures it shows; a new program adds one of each. The
# programs are those of the build (its programs.txt, from FORM_PROGRAMS); one
# without a section has a table that says it has no twin and nothing of it
# is measured.
#
# Sample counts, each overridable from the environment (quick in brackets,
# then check where it differs):
#   RUNS (30 [5])            start-ups of each variant of each program
#   WARMUP (2 [1])           uncounted start-ups of each before those
#   COUNTS (3 [1])           start-ups of each variant under callgrind, whose
#                            instructions are counted; 0 counts none
#   LARGE_COUNTS (1 [1, 0])  the same with panview's large picture
#   KEY_PRESSES (2000 [200]) full stops timed in dotpick and its bare twin
#   MEMO_RUNS (5 [1])        timings of each dotpick memo measure, in the
#                            layer's memo and in QPlainTextEdit
#   MEMO_LONG_LINE (1000000 [100000])
#                            the long line without spaces that a keystroke is
#                            timed in, in both; QPlainTextEdit lays such a
#                            line out again on every key, so past 100,000
#                            characters it is timed once (about a minute at
#                            1,000,000, as long again to set the line)
#   LARGE_RUNS (10 [2])      start-ups of panview with the large picture
#   SCROLL_STEPS (2000 [200]) panview scroll steps timed per picture
#   PWDFORM_ROUNDS (30 [3])  times pwdform's password is typed in full with the
#                            shipped hash; it is typed once more with the
#                            costliest hash allowed, which takes about 30 s
#   FORM_BUILDS (300 [30])   builds of colshow's form each way
#   FORM_READS (300 [30])    reads of overlabel's form with its picture
# The exit status never judges speed. It is 1 when a benchmark did not run
# as it should (it ended with a status other than 0) or printed figures that
# cannot be right: a figure a table shows is missing, a figure is not a
# positive number, or the minimum, median, 99th percentile and maximum of
# one measure are out of order. The problems are listed after the tables.

set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(dirname "$here")

quick=0
check=0
if [[ ${1:-} == --quick ]]; then
    quick=1
    shift
elif [[ ${1:-} == --check ]]; then
    quick=1
    check=1
    shift
fi
sample() { # sample <variable> <full> <quick> [<check>]
    local value=${!1:-}
    if [[ -z $value ]]; then
        value=$2
        ((quick)) && value=$3
        ((check)) && value=${4:-$3}
    fi
    echo "$value"
}
RUNS=$(sample RUNS 30 5)
WARMUP=$(sample WARMUP 2 1)
COUNTS=$(sample COUNTS 3 1)
LARGE_COUNTS=$(sample LARGE_COUNTS 1 1 0)
KEY_PRESSES=$(sample KEY_PRESSES 2000 200)
MEMO_RUNS=$(sample MEMO_RUNS 5 1)
MEMO_LONG_LINE=$(sample MEMO_LONG_LINE 1000000 100000)
LARGE_RUNS=$(sample LARGE_RUNS 10 2)
SCROLL_STEPS=$(sample SCROLL_STEPS 2000 200)
PWDFORM_ROUNDS=$(sample PWDFORM_ROUNDS 30 3)
FORM_BUILDS=$(sample FORM_BUILDS 300 30)
FORM_READS=$(sample FORM_READS 300 30)
export RUNS WARMUP COUNTS LARGE_COUNTS KEY_PRESSES MEMO_RUNS MEMO_LONG_LINE LARGE_RUNS SCROLL_STEPS PWDFORM_ROUNDS FORM_BUILDS FORM_READS

# The decoded size of panview's large picture (bench/CMakeLists.txt), in
# MiB at four bytes a pixel; its memory target is counted from it.
large_width=8000
large_height=6000
large_decoded_mib=$(awk -v w=$large_width -v h=$large_height 'BEGIN { printf "%.1f", w * h * 4 / 1048576 }')

# ---------------------------------------------------------------------------
# Sections: each runs one program's benchmarks inside the Xvfb server and
# prints their figure and note lines. $bin is the build's bench/ folder.

# Runs a benchmark; if it fails, says so in a note and in a line
# "failed <program> <status> <what>" for the check.
measure() { # measure <program> <what> <command...>
    local program=$1 what=$2 status=0
    shift 2
    "$@" || status=$?
    if ((status)); then
        echo "note $program $what ended with status $status."
        echo "failed $program $status $what"
    fi
}

# Start-up, peak memory and instructions of a program against its bare-Qt
# twin.
startup() { # startup <program> <bare> <layer> [startup_runner options...]
    local program=$1 bare=$2 layer=$3
    shift 3
    measure "$program" "the start-up benchmark of $(basename "$layer")" \
        "$bin/bench_startup_runner" --name "$program" --runs "$RUNS" --warmup "$WARMUP" \
        --counts "$COUNTS" --profiles "$bin/callgrind" --bare "$bare" --layer "$layer" "$@"
}

section_dotpick() {
    startup dotpick "$bin/bench_bare_dotpick" "$bin/bench_dotpick"
    local warmup=$((KEY_PRESSES / 20))
    for variant in dotpick bare; do
        measure dotpick "the $variant keystroke benchmark" \
            "$bin/bench_keystroke_$variant" --iterations "$KEY_PRESSES" --warmup "$warmup"
    done
    measure dotpick "the memo benchmark" "$bin/bench_memo_dotpick" --runs "$MEMO_RUNS" --long-line "$MEMO_LONG_LINE"
    measure dotpick "the memo benchmark of QPlainTextEdit" \
        "$bin/bench_memo_dotpick" --stock --runs "$MEMO_RUNS" --long-line "$MEMO_LONG_LINE"
}

section_panview() {
    startup panview "$bin/bench_bare_panview_small" "$bin/bench_panview_small"
    startup panview "$bin/large/bench_bare_panview_large" "$bin/large/bench_panview_large" \
        --case large --runs "$LARGE_RUNS" --warmup 1 --counts "$LARGE_COUNTS"
    measure panview "the small picture's scroll benchmark" \
        "$bin/bench_scroll_panview_small" --iterations "$SCROLL_STEPS"
    measure panview "the large picture's scroll benchmark" \
        "$bin/large/bench_scroll_panview_large" --iterations "$SCROLL_STEPS"
    measure panview "the small picture's scroll benchmark in QScrollArea" \
        "$bin/bench_scroll_panview_small" --stock --iterations "$SCROLL_STEPS"
    measure panview "the large picture's scroll benchmark in QScrollArea" \
        "$bin/large/bench_scroll_panview_large" --stock --iterations "$SCROLL_STEPS"
}

section_pwdform() {
    startup pwdform "$bin/bench_bare_pwdform" "$bin/bench_pwdform"
    measure pwdform "the keystroke benchmark" "$bin/bench_keystroke_pwdform" --rounds "$PWDFORM_ROUNDS"
    measure pwdform "the keystroke benchmark with the costliest hash" "$bin/bench_keystroke_pwdform" --cap
}

section_colshow() {
    startup colshow "$bin/bench_bare_colshow" "$bin/bench_colshow"
    measure colshow "form building" "$bin/bench_formread_colshow" --iterations "$FORM_BUILDS"
}

section_dropfield() {
    startup dropfield "$bin/bench_bare_dropfield" "$bin/bench_dropfield"
}

section_overlabel() {
    startup overlabel "$bin/bench_bare_overlabel" "$bin/bench_overlabel"
    measure overlabel "form reading" "$bin/bench_formread_overlabel" --iterations "$FORM_READS"
}

# ---------------------------------------------------------------------------
# Tables: one per program, printed in the order of `programs`. The first
# line says what the program is measured against, unless a row says
# otherwise; each further line is a row:
#
#   <kind>|<label>|<figure>|<reference figure>|<unit>|<limit>
#
# where a figure is "<program>_<measure>:<variant>" and the kinds are
#   ratio   the figure / the reference, target: at most <limit>
#   below   the figure itself, target: under <limit> <unit>
#   budget  the figure, target: at most the reference + <limit>, in <unit>
#   plain   both figures and their ratio, no target
# A start-up row also shows the median of the ratios within each pair of
# runs, which a loaded machine disturbs less.

# The rows each program's table starts with: its start-up against its bare
# twin's, in time, in instructions (when they are counted) and in peak
# memory. A case names the figures of another start-up of the program, such
# as panview's with the large picture, and the label says which.
startup_rows() { # startup_rows <program> [<case> <label>]
    local program=$1 suffix=${2:+_$2} label=${3:+, $3}
    echo "ratio|Start-up to first painted frame$label, median|${program}_startup_ms$suffix:layer|${program}_startup_ms$suffix:bare|ms|1.05"
    if ((COUNTS)); then
        echo "ratio|Instructions from exec to first frame and start-up done (callgrind)$label, median of $COUNTS|${program}_startup_minstr$suffix:layer|${program}_startup_minstr$suffix:bare|M|1.05"
    fi
    echo "ratio|Peak memory (max RSS at first frame)$label, median|${program}_maxrss_mib$suffix:layer|${program}_maxrss_mib$suffix:bare|MiB|1.03"
}

# A number with its thousands set apart: 1000000 -> 1,000,000.
grouped() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$1"; }

table_dotpick() {
    cat <<EOF
dotpick against the same window written directly against Qt (bench/bare_form.cpp), which places its list the same way; its memo at two sizes ten times apart, and against Qt's stock editor (QPlainTextEdit, set up as the bare window's), each key with the repaint it asks for.
$(startup_rows dotpick)
below|Full stop to word list painted, median|dotpick_key_us_median:layer|dotpick_key_us_median:bare|µs|1000
below|Full stop to word list painted, 99th percentile|dotpick_key_us_p99:layer|dotpick_key_us_p99:bare|µs|1000
plain|Of that: the key press handled, the list shown, median|dotpick_keyhandled_us_median:layer|dotpick_keyhandled_us_median:bare|µs|
plain|Memo: Lines.Assign of 10,000 lines (reference: 1,000)|dotpick_memo_assign_10000:layer|dotpick_memo_assign_1000:layer|ms|
plain|Memo: the same (reference: QPlainTextEdit::setPlainText)|dotpick_memo_assign_10000:layer|dotpick_memo_assign_10000:stock|ms|
plain|Memo: full stop at the end of 10,000 lines (reference: 1,000)|dotpick_memo_stop_10000:layer|dotpick_memo_stop_1000:layer|ms|
plain|Memo: the same (reference: QPlainTextEdit)|dotpick_memo_stop_10000:layer|dotpick_memo_stop_10000:stock|ms|
below|Memo: keystroke in a 100,000-character line without spaces (reference: 10,000)|dotpick_memo_longline_100000:layer|dotpick_memo_longline_10000:layer|ms|50
plain|Memo: keystroke in a $(grouped "$MEMO_LONG_LINE")-character line without spaces (reference: QPlainTextEdit$( ((MEMO_LONG_LINE > 100000)) && echo ", timed once"))|dotpick_memo_longline_$MEMO_LONG_LINE:layer|dotpick_memo_longline_$MEMO_LONG_LINE:stock|ms|
EOF
}

table_panview() {
    cat <<EOF
panview against the same window written directly against Qt (bench/bare_panview.cpp), with the 800 x 600 sample picture and with one of $large_width x $large_height; its scroll step against Qt's stock widget for it too (a QScrollArea of the same size showing the picture in a QLabel).
$(startup_rows panview "" "800 x 600")
plain|Start-up to first painted frame, $large_width x $large_height, median|panview_startup_ms_large:layer|panview_startup_ms_large:bare|ms|
$( ((LARGE_COUNTS)) && echo "plain|Instructions from exec to first frame and start-up done (callgrind), $large_width x $large_height, median of $LARGE_COUNTS|panview_startup_minstr_large:layer|panview_startup_minstr_large:bare|M|")
budget|Peak memory, $large_width x $large_height, median (target: bare + 1.1 x $large_decoded_mib MiB decoded)|panview_maxrss_mib_large:layer|panview_maxrss_mib_large:bare|MiB|$(awk -v d="$large_decoded_mib" 'BEGIN { printf "%.1f", 1.1 * d }')
ratio|Scroll step, median (reference: the 800 x 600 picture's)|panview_scroll_us_median:${large_width}x$large_height|panview_scroll_us_median:800x600|µs|1.2
plain|Scroll step, 99th percentile (reference: the 800 x 600 picture's)|panview_scroll_us_p99:${large_width}x$large_height|panview_scroll_us_p99:800x600|µs|
plain|Scroll step, 800 x 600, median (reference: QScrollArea's)|panview_scroll_us_median:800x600|panview_scroll_us_median:stock_800x600|µs|
plain|Scroll step, $large_width x $large_height, median (reference: QScrollArea's)|panview_scroll_us_median:${large_width}x$large_height|panview_scroll_us_median:stock_${large_width}x$large_height|µs|
EOF
}

table_pwdform() {
    cat <<EOF
pwdform against the same window written directly against Qt (bench/bare_pwdform.cpp); its password typed a key every 80 ms with the shipped hash and with the costliest one allowed (1 GiB, 8 passes), against the hash check alone on the same hash, which is what a check on the event loop would hold it up for.
$(startup_rows pwdform)
below|Keystroke in Edit1, event loop held up, median (reference: the shipped hash's check alone)|pwdform_key_ms_median:layer|pwdform_check_ms_median:shipped|ms|20
below|The same, 99th percentile|pwdform_key_ms_p99:layer|pwdform_check_ms_median:shipped|ms|20
below|Last key of the password to the fields unlocked, shipped hash, median|pwdform_unlock_ms_median:layer|pwdform_check_ms_median:shipped|ms|100
below|The same, 99th percentile|pwdform_unlock_ms_p99:layer|pwdform_check_ms_median:shipped|ms|100
below|Costliest hash: longest the event loop is held up while the password is typed and checked (reference: its check alone)|pwdform_block_ms_max:cap|pwdform_check_ms:cap|ms|20
plain|Costliest hash: last key to the fields unlocked (reference: its check alone)|pwdform_unlock_ms:cap|pwdform_check_ms:cap|ms|
below|Costliest hash: Esc to the window closed, a check running|pwdform_close_ms:cap||ms|20
plain|Costliest hash: the form destroyed after that|pwdform_teardown_ms:cap||ms|
EOF
}

table_colshow() {
    cat <<EOF
colshow against the same six lists written directly against Qt (bench/bare_colshow.cpp); its form read from the description against the same form built in code on the layer.
$(startup_rows colshow)
ratio|Form built from its description, median (reference: the same form in layer code)|colshow_formread_us:read|colshow_formread_us:code|µs|1.20
EOF
}

table_dropfield() {
    cat <<EOF
dropfield against the same combo box written directly against Qt (bench/bare_dropfield.cpp).
$(startup_rows dropfield)
EOF
}

table_overlabel() {
    cat <<EOF
overlabel against the same picture and caption written directly against Qt (bench/bare_overlabel.cpp); its form read with the embedded picture.
$(startup_rows overlabel)
below|Form read with its picture, median|overlabel_formread_us:read||µs|1000
plain|The same, 99th percentile|overlabel_formread_us:read_p99||µs|
plain|Of the median: parsing the compiled description (CBOR); picture decoding|overlabel_formread_us:parse|overlabel_formread_us:decode|µs|
EOF
}

# The table of a program that has no benchmarks yet.
table_none() { # table_none <program>
    cat <<EOF
$1 has no bare-Qt twin (bench/bare_$1.cpp) and no section in bench/run.sh: nothing of it is measured.
ratio|Start-up to first painted frame, median: no twin|||ms|1.05
ratio|Peak memory (max RSS at first frame), median: no twin|||MiB|1.03
EOF
}

table_of() { # table_of <program>
    if declare -F "table_$1" >/dev/null; then
        "table_$1" | sed '/^$/d'
    else
        table_none "$1"
    fi
}

# ---------------------------------------------------------------------------
# The check: reads the benchmarks' lines in $results and the chosen
# programs' tables on stdin ("<program>|<table line>"), and prints one line
# for each problem.

check_results() {
    results=$results awk -F'|' '
        function statistic(name) { return match(name, /_(min|median|p99|max)$/) ? substr(name, RSTART + 1) : "" }
        function stripped(name) { sub(/_(min|median|p99|max)$/, "", name); return name }
        BEGIN {
            count = split(ENVIRON["results"], lines, "\n")
            for (i = 1; i <= count; ++i) {
                n = split(lines[i], word, " ")
                if (word[1] == "failed") {
                    what = lines[i]
                    sub(/^failed [^ ]+ [^ ]+ /, "", what)
                    print word[2] ": " what " ended with status " word[3]
                } else if (word[1] == "figure") {
                    key = word[2] ":" word[3]
                    value[key] = word[4]
                    if (n != 4 || word[4] !~ /^[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?$/ || word[4] + 0 <= 0) {
                        print "figure " key " is \"" word[4] "\", not a positive number"
                        continue
                    }
                    # The family of a figure: the same measure of the same variant,
                    # whatever statistic of it this is.
                    measure = word[2]; variant = word[3]; stat = statistic(measure)
                    if (stat != "") measure = stripped(measure)
                    else if ((stat = statistic(variant)) != "") variant = stripped(variant)
                    else stat = "median"
                    family = measure ":" variant
                    families[family] = 1
                    of[family, stat] = word[4] + 0
                    has[family, stat] = 1
                }
            }
            order[1] = "min"; order[2] = "median"; order[3] = "p99"; order[4] = "max"
            for (family in families) {
                for (i = 1; i <= 4; ++i) {
                    for (j = i + 1; j <= 4; ++j) {
                        if (has[family, order[i]] && has[family, order[j]] && of[family, order[i]] > of[family, order[j]])
                            printf "%s: the %s (%s) is above the %s (%s)\n", family, order[i], of[family, order[i]], order[j], of[family, order[j]]
                    }
                }
            }
        }
        # Table lines: the first of each program describes it; the others are
        # rows whose third and fourth fields name figures.
        $1 != program { program = $1; next }
        {
            for (field = 4; field <= 5; ++field) {
                if ($field != "" && !($field in value) && !(($1 SUBSEP $field) in missing)) {
                    missing[$1, $field] = 1
                    print $1 ": the figure " $field " is missing"
                }
            }
        }'
}

# ---------------------------------------------------------------------------

if [[ ${1:-} == --inside-xvfb ]]; then
    bin=$2
    shift 2
    for program in "$@"; do
        if declare -F "section_$program" >/dev/null; then
            "section_$program"
        else
            echo "note $program There is no benchmark of $program: it has no bare-Qt twin bench/bare_$program.cpp."
        fi
    done
    exit 0
fi

if [[ $# -lt 1 ]]; then
    echo "usage: $0 [--quick] <build-dir> [program...]" >&2
    exit 2
fi
mkdir -p "$1"
build=$(cd "$1" && pwd)
shift
chosen=("$@")

log=$build/bench-build.log
: >"$log"
# A build configured before it listed its programs is configured again.
if [[ -f $build/CMakeCache.txt ]]; then
    configure=(cmake -S "$source_dir" -B "$build")
else
    configure=(cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release)
fi
if ! { [[ -f $build/programs.txt ]] || "${configure[@]}" >>"$log" 2>&1; }; then
    echo "The benchmarks do not configure; see $log." >&2
    tail -n 30 "$log" >&2
    exit 1
fi
mapfile -t programs <"$build/programs.txt"
((${#chosen[@]})) || chosen=("${programs[@]}")
for program in "${chosen[@]}"; do
    if [[ ! " ${programs[*]} " == *" $program "* ]]; then
        echo "There is no program called $program; there are: ${programs[*]}." >&2
        exit 2
    fi
done

if ! cmake --build "$build" --target benchmarks >>"$log" 2>&1; then
    echo "The benchmarks do not build; see $log." >&2
    tail -n 30 "$log" >&2
    exit 1
fi

runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
chmod 700 "$runtime_dir"

# The processes the run left behind: every process it starts has its own
# runtime folder in its environment, and none is meant to outlive it. The
# session bus is told to end when the run does, and is given a moment to.
left_behind() {
    local attempt pids pid
    for attempt in 1 2 3 4 5; do
        pids=$(grep -lzxF "XDG_RUNTIME_DIR=$runtime_dir" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3)
        [[ -z $pids ]] && return 0
        sleep 0.2
    done
    for pid in $pids; do
        echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
}

started=$(date +%s)
results=$(env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$runtime_dir" QT_QPA_PLATFORM=xcb RUNS="$RUNS" \
    dbus-run-session --config-file="$source_dir/tests/programs/session-bus.conf" -- \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    bash "$here/run.sh" --inside-xvfb "$build/bench" "${chosen[@]}" 2>"$build/bench-run.log")
elapsed=$(($(date +%s) - started))
leftovers=$(left_behind)

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
cpu=$(awk -F': ' '/^model name/ { name = $2 } /^cpu family/ { family = $2 } /^model\t/ { model = $2 }
    /^$/ { exit } END { printf "%s, family %s, model %s", name, family, model }' /proc/cpuinfo)
mode=
((quick)) && mode=", quick mode"
((check)) && mode=", check mode"
echo "Benchmarks of $(date +%Y-%m-%d)$mode, ${build_type:-default} build, $(nproc) cores (${cpu:-unknown CPU})," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg); measured in ${elapsed} s."
for program in "${chosen[@]}"; do
    echo
    echo "### $program"
    echo
    table_of "$program" | results=$results awk -F'|' -v program="$program" '
        BEGIN {
            count = split(ENVIRON["results"], lines, "\n")
            for (i = 1; i <= count; ++i) {
                n = split(lines[i], word, " ")
                if (word[1] == "figure" && n >= 4) {
                    value[word[2] ":" word[3]] = word[4]
                } else if (word[1] == "note" && word[2] == program) {
                    notes[++noteCount] = substr(lines[i], length("note " program " ") + 1)
                }
            }
        }
        function has(figure) { return figure in value }
        function cell(figure, unit) {
            if (!has(figure)) return "—"
            return sprintf(value[figure] < 10 ? "%.2f %s" : "%.1f %s", value[figure], unit)
        }
        function pairs(figure,    at) {
            at = figure
            sub(/:.*/, ":pairs", at)
            return has(at) ? sprintf(" (pairs %.3f)", value[at]) : ""
        }
        NR == 1 {
            print $0
            print ""
            printf "| Measure | %s | Reference | Ratio | Target | Verdict |\n", program
            print "| --- | ---: | ---: | ---: | --- | --- |"
            next
        }
        {
            kind = $1; label = $2; a = $3; b = $4; unit = $5; limit = $6
            both = has(a) && has(b) && value[b] > 0
            ratio = both ? sprintf("%.3f", value[a] / value[b]) pairs(a) : "—"
            target = "—"; verdict = "—"
            if (kind == "ratio") {
                target = sprintf("≤ %.2f", limit)
                if (both) verdict = (value[a] / value[b] <= limit) ? "met" : "not met"
            } else if (kind == "below") {
                target = sprintf("< %s %s", limit, unit)
                if (has(a)) verdict = (value[a] < limit) ? "met" : "not met"
            } else if (kind == "budget") {
                target = has(b) ? sprintf("≤ %.1f %s", value[b] + limit, unit) : sprintf("≤ reference + %s %s", limit, unit)
                if (both) verdict = (value[a] <= value[b] + limit) ? "met" : "not met"
            }
            printf "| %s | %s | %s | %s | %s | %s |\n", label, cell(a, unit), cell(b, unit), ratio, target, verdict
        }
        END {
            if (noteCount) print ""
            for (i = 1; i <= noteCount; ++i) print "- " notes[i]
        }'
done
if [[ -s $build/bench-run.log ]]; then
    echo
    echo "Messages of the benchmark programs are in $build/bench-run.log."
fi

problems=$(for program in "${chosen[@]}"; do table_of "$program" | sed "s/^/$program|/"; done | check_results)
if [[ -n $leftovers ]]; then
    problems+=${problems:+$'\n'}$(sed 's/^/left running after the run: /' <<<"$leftovers")
fi
if [[ -n $problems ]]; then
    echo
    echo "### Problems"
    echo
    sed 's/^/- /' <<<"$problems"
    if [[ -s $build/bench-run.log ]]; then
        echo
        echo "The end of $build/bench-run.log:"
        tail -n 20 "$build/bench-run.log"
    fi
    exit 1
fi
