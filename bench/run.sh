#!/usr/bin/env bash
# run.sh - the benchmarks: drives the real programs of a release build in
# tmux (keys with send-keys, the screen with capture-pane) and prints a
# table, each figure with the command that measured it.
#
#   bench/run.sh BUILD_DIR     (./build.sh bench builds build-release and runs this)
#
# Figures: the idle cost at the main screen over IDLE_SECONDS (default 60):
# CPU seconds of the program's process (from /proc/PID/stat) and the bytes
# it sent to its terminal (a typescript of `script`); the cost of one pass
# of the main loop with an instant radio (the simulated radio unpaced),
# over PASSES (default 1000) queued Enter keys; the line efficiency of
# reading all 64 channels back and of loading a full table into the
# simulated radio paced at 1200 baud with --pause 0, as wall time over the
# line-time floor (bytes on the wire x 10 bits / 1200 baud, counted by
# line_meter between the two programs); peak resident memory (VmHWM) and
# the start-up time to the first painted main screen; what a USB adapter
# that holds each reply 16 ms costs a full-table load (paragon-sim
# --reply-hold 16 beside the same load without a hold); and what the wire
# trace adds to one exchange (trace_cost, in the program's own process).
# The network server: the answer time of a get with 16 clients polling and
# hostile clients beside them, the status reads on the line in that load
# and with one client alone, the key-to-screen time meanwhile, and the wall
# time of a frequency set over its line-time floor (bench/net_load.cpp).
#
# A figure that could not be taken is printed as "not measured: <reason>".
set -uo pipefail

BUILD=$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)
IDLE_SECONDS=${IDLE_SECONDS:-60}
PASSES=${PASSES:-1000}
PARAGON=$BUILD/paragon
SIM=$BUILD/paragon-sim
METER=$BUILD/line_meter
TRACE_COST=$BUILD/trace_cost
NET_LOAD=$BUILD/net_load
WEB_LOAD=$BUILD/web_load
AUDIO_DELAY=$BUILD/audio_delay
DELAY_RELAY=$BUILD/delay_relay
NET_SECONDS=${NET_SECONDS:-10}
SILENT_SECONDS=${SILENT_SECONDS:-30}
# The hold of a USB adapter's latency timer, as the usual drivers set it.
ADAPTER_HOLD_MS=16
BAUD=1200
# The version text the main screen shows, as the program itself gives it.
VERSION_TEXT=$("$PARAGON" --version | sed -n "s/^paragon //p")
# Option of the simulated radio that turns its line pacing off.
SIM_NO_PACE=${SIM_NO_PACE:---no-pace}

WORK=$(mktemp -d /tmp/paragon-bench.XXXXXX)
# What the programs keep between runs (the memory table last read) stays in
# the bench's own directory, out of the user's.
export XDG_STATE_HOME=$WORK/state
SOCKET=paragon-bench-$$
TICKS=$(getconf CLK_TCK)
STARTED=()   # process ids this script started, ended at exit

cleanup() {
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1
    local pid
    for pid in "${STARTED[@]}"; do kill "$pid" >/dev/null 2>&1; done
    for pid in "${STARTED[@]}"; do wait "$pid" >/dev/null 2>&1; done
    rm -rf "$WORK"
}
trap cleanup EXIT

ROWS=()
row() { ROWS+=("$1"$'\t'"$2"$'\t'"$3"); }
note() { echo "bench: $*" >&2; }

now_ns() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }

# The simulated radio on a pty of its own; its path goes to PTY.
start_sim() {
    local out=$WORK/sim.$RANDOM pid i
    "$SIM" "$@" >"$out" 2>&1 &
    pid=$!
    STARTED+=("$pid")
    PTY=""
    for i in $(seq 200); do
        PTY=$(grep -o '/dev/pts/[0-9]*' "$out" | head -n 1)
        [ -n "$PTY" ] && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    note "paragon-sim $* gave no pty path: $(head -c 300 "$out")"
    return 1
}

# The byte counter between the program and the radio; its path goes to LINE.
start_meter() {
    local radio=$1 counts=$2 out=$WORK/meter.$RANDOM i
    "$METER" "$radio" "$counts" >"$out" 2>&1 &
    STARTED+=("$!")
    echo "$!" >"$counts.pid"
    LINE=""
    for i in $(seq 100); do
        LINE=$(grep -m1 '^/dev/' "$out")
        [ -n "$LINE" ] && return 0
        sleep 0.05
    done
    note "line_meter gave no pty path: $(cat "$out")"
    return 1
}

# The simulated radio paced at $BAUD baud behind line_meter, counting into
# $3; when either does not start, the figure $1 (measured by $2) is a row
# that says so, and the caller gives up.
start_paced_line() {
    start_sim || { row "$1" "not measured: paragon-sim did not start" "$2"; return 1; }
    start_meter "$PTY" "$3" || { row "$1" "not measured: line_meter did not start" "$2"; return 1; }
}

# The ports a program's log reports: the rigctl server's to RIG, the
# browser remote's to WEB; "" for one not reported (yet).
ports_in() {  # log file
    RIG=$(grep -o 'listening on 127.0.0.1:[0-9]*' "$1" 2>/dev/null | head -n 1 | cut -d: -f2)
    WEB=$(grep -o 'browser remote on http://127.0.0.1:[0-9]*' "$1" 2>/dev/null | head -n 1 | grep -o '[0-9]*$')
}

# `paragon serve ARGS` in the background, its standard error in the log
# file and its state in the folder ("": the one the environment names), its
# process in SERVE_PID and the time it started in SERVE_STARTED_AT. Waits up
# to 10 s for the ports its --listen and --web ask for (RIG, WEB: "" for one
# not reported) and for a line of the log that holds `until` ("": none).
# The pairing token of the state folder goes to TOKEN, from its file: a
# server whose standard error is no terminal names the file and never
# prints the token.
start_serve() {  # log state until args...
    local log=$1 state=$2 until=$3 i
    shift 3
    env ${state:+"XDG_STATE_HOME=$state"} "$PARAGON" serve "$@" 2>"$log" &
    SERVE_PID=$!
    SERVE_STARTED_AT=$(now_ns)
    STARTED+=("$SERVE_PID")
    for i in $(seq 200); do
        ports_in "$log"
        { [[ " $* " != *" --listen "* ]] || [ -n "$RIG" ]; } &&
            { [[ " $* " != *" --web "* ]] || [ -n "$WEB" ]; } &&
            { [ -z "$until" ] || grep -q -- "$until" "$log" 2>/dev/null; } && break
        sleep 0.05
    done
    TOKEN=""
    if [ -n "$state" ]; then TOKEN=$(tr -d '\n' <"$state/paragon/web-token" 2>/dev/null || true); fi
}

# The bytes on the line so far, both ways, asked of the meter with SIGUSR1.
line_bytes() {
    local counts=$1 seq i
    seq=$(awk '{ print $1 }' "$counts")
    kill -USR1 "$(cat "$counts.pid")"
    for i in $(seq 500); do
        if [ "$(awk '{ print $1 }' "$counts")" != "$seq" ]; then
            awk '{ print $2 + $3 }' "$counts"
            return 0
        fi
        sleep 0.01
    done
    note "line_meter did not answer"
    echo 0
}

# A program in a detached 80 x 25 tmux session, run by a small script
# that notes its process id in $WORK/pid.SESSION first (the command execs
# the program, so the id is the program's).
tmux_start() {
    local session=$1 command=$2
    printf 'echo $$ >%s\nexec env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 %s\n' \
        "$WORK/pid.$session" "$command" >"$WORK/run.$session"
    tmux -L "$SOCKET" -f /dev/null new-session -d -s "$session" -x 80 -y 25 -c "$WORK" "sh $WORK/run.$session"
}
screen_of() { tmux -L "$SOCKET" capture-pane -p -t "$1" 2>/dev/null; }
keys() { local s=$1; shift; tmux -L "$SOCKET" send-keys -t "$s" "$@"; }
wait_text() {  # session text [seconds]
    local limit=$(( $(now_ns) + ${3:-20} * 1000000000 ))
    while [ "$(now_ns)" -lt "$limit" ]; do
        screen_of "$1" | grep -qF -- "$2" && return 0
        sleep 0.01
    done
    note "timed out waiting for \"$2\" on the screen of $1:"
    screen_of "$1" | sed 's/^/  | /' >&2
    return 1
}
pid_of() {
    local i
    for i in $(seq 100); do
        [ -s "$WORK/pid.$1" ] && { cat "$WORK/pid.$1"; return 0; }
        sleep 0.02
    done
    return 1
}

# 4. Start-up time: from the program's start to the first painted main
# screen (the version text shown and the screen then still for 0.5 s; the
# time is that of the last change seen, polled every 10 ms). The radio is
# the simulated one at its real line rate.
bench_startup() {  # label [paragon-sim option]
    local label=$1
    local cmd="paragon --port PTY (paragon-sim ${2:-paced}), time to the last change of the first main screen, best of 3"
    local best="" run start last previous current session
    for run in 1 2 3; do
        start_sim ${2:+"$2"} || { row "$label" "not measured: paragon-sim did not start" "$cmd"; return; }
        start=$(now_ns)
        session=start$run${2:+i}
        tmux_start "$session" "$PARAGON --port $PTY" || return
        last=""
        previous=""
        while [ $(( $(now_ns) - start )) -lt 20000000000 ]; do
            current=$(screen_of "$session")
            if [ "$current" != "$previous" ]; then
                previous=$current
                last=$(now_ns)
            elif [ -n "$last" ] && [[ "$current" == *"$VERSION_TEXT"* ]] &&
                 [ $(( $(now_ns) - last )) -gt 500000000 ]; then
                break
            fi
            sleep 0.01
        done
        if [[ "$previous" != *"$VERSION_TEXT"* ]]; then
            row "$label" "not measured: no main screen within 20 s" "$cmd"
            return
        fi
        local took=$(( last - start ))
        if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
        keys "$session" X
        sleep 0.3
    done
    row "$label" "$(seconds "$best") s" "$cmd"
}

# 1. and 4. Idle at the main screen: CPU of the program's process, bytes to
# its terminal and on the serial line, and its peak resident memory.
bench_idle() {
    local cmd_cpu="script -f -T timing -c 'paragon --port PTY' typescript in tmux, paragon-sim paced; /proc/PID/stat utime+stime over ${IDLE_SECONDS} s at the main screen"
    local counts=$WORK/idle.counts
    start_paced_line "idle CPU" "$cmd_cpu" "$counts" || return
    tmux_start idle "script -q -f -T $WORK/idle.timing -c 'exec $PARAGON --port $LINE' $WORK/idle.typescript"
    if ! wait_text idle "$VERSION_TEXT"; then
        row "idle CPU" "not measured: no main screen" "$cmd_cpu"
        return
    fi
    # script runs the program through a shell of its own: find the program
    # among the descendants of script.
    local spid pid="" i
    spid=$(pid_of idle)
    for i in $(seq 100); do
        pid=$(ps -o pid=,comm= --ppid "$spid" 2>/dev/null | awk '$2 == "paragon" { print $1 }')
        if [ -z "$pid" ]; then
            local child
            for child in $(ps -o pid= --ppid "$spid" 2>/dev/null); do
                pid=$(ps -o pid=,comm= --ppid "$child" 2>/dev/null | awk '$2 == "paragon" { print $1 }')
                [ -n "$pid" ] && break
            done
        fi
        [ -n "$pid" ] && break
        sleep 0.05
    done
    if [ -z "$pid" ]; then
        row "idle CPU" "not measured: the paragon process was not found" "$cmd_cpu"
        return
    fi
    sleep 2  # the first paint and its status read are over
    local c0 b0 l0 w0 t0 c1 b1 l1 w1 t1
    c0=$(cpu_ticks "$pid"); b0=$(stat -c %s "$WORK/idle.typescript"); l0=$(line_bytes "$counts")
    w0=$(wc -l <"$WORK/idle.timing"); t0=$(now_ns)
    sleep "$IDLE_SECONDS"
    c1=$(cpu_ticks "$pid"); b1=$(stat -c %s "$WORK/idle.typescript"); l1=$(line_bytes "$counts")
    w1=$(wc -l <"$WORK/idle.timing"); t1=$(now_ns)
    local hwm
    hwm=$(memory_of "$pid")
    local wall cpu
    wall=$(seconds $(( t1 - t0 )))
    cpu=$(awk -v t=$(( c1 - c0 )) -v hz="$TICKS" 'BEGIN { printf "%.2f", t / hz }')
    # The kernel counts in ticks: say so, so that 0 reads as "under one tick".
    row "idle CPU over ${wall} s" \
        "$cpu s, $(( c1 - c0 )) ticks of 1/$TICKS s ($(awk -v t=$(( c1 - c0 )) -v hz="$TICKS" -v w="$wall" \
            'BEGIN { if (t == 0) printf "under %.3f", 100 / hz / w; else printf "%.3f", 100 * t / hz / w }') % of one core)" "$cmd_cpu"
    row "idle bytes to the terminal over ${wall} s" "$(( b1 - b0 )) bytes in $(( w1 - w0 )) writes" "same run; size of the typescript and lines of the timing file of script"
    row "idle bytes on the serial line over ${wall} s" "$(( l1 - l0 )) bytes" "same run; line_meter between paragon and paragon-sim"
    row "peak resident memory (VmHWM), of it the program's own (RssAnon)" "${hwm:-not measured: no /proc/PID/status}" "same run, after ${wall} s idle: /proc/PID/status"
    keys idle X
}

# The peak resident memory and the anonymous part of it (what the program
# itself holds, beside the libraries' mapped files).
memory_of() {
    awk '/^VmHWM/ { hwm = $2 " " $3 } /^RssAnon/ { anon = $2 " " $3 }
         END { if (hwm != "") print hwm ", RssAnon " anon }' "/proc/$1/status" 2>/dev/null
}

# 4b. The same with the browser remote served (no page connected): what
# its libraries and its server add.
bench_memory_web() {
    local cmd="paragon --port PTY --web 127.0.0.1:0 in tmux, paragon-sim paced; /proc/PID/status after 5 s at the main screen"
    start_paced_line "peak memory with --web" "$cmd" "$WORK/web-idle.counts" || return
    tmux_start webidle "XDG_STATE_HOME=$WORK/state $PARAGON --port $LINE --web 127.0.0.1:0 2>$WORK/webidle.err"
    if ! wait_text webidle "$VERSION_TEXT"; then
        row "peak resident memory with --web" "not measured: no main screen" "$cmd"
        return
    fi
    local pid
    pid=$(pid_of webidle)
    sleep 5
    row "peak resident memory with --web (VmHWM, RssAnon)" "$(memory_of "$pid")" "$cmd"
    keys webidle X
}

# 2. One pass with an instant radio: PASSES Enter keys queued at once, then
# F1, whose window shows once every pass before it is done.
bench_passes() {
    local cmd="paragon --port PTY in tmux, paragon-sim $SIM_NO_PACE behind line_meter; send-keys Enter x $PASSES, then F1; wall time and /proc/PID/stat until the F1 window shows"
    local pid counts=$WORK/passes.counts
    start_sim "$SIM_NO_PACE" || { row "passes per second" "not measured: paragon-sim $SIM_NO_PACE did not start" "$cmd"; return; }
    start_meter "$PTY" "$counts" || { row "passes per second" "not measured: line_meter did not start" "$cmd"; return; }
    tmux_start passes "$PARAGON --port $LINE"
    if ! wait_text passes "$VERSION_TEXT"; then
        row "passes per second" "not measured: no main screen" "$cmd"
        return
    fi
    pid=$(pid_of passes)
    sleep 1
    local enters=() i
    for i in $(seq "$PASSES"); do enters+=(Enter); done
    local c0 t0 c1 t1 l0 l1
    c0=$(cpu_ticks "$pid"); l0=$(line_bytes "$counts"); t0=$(now_ns)
    keys passes "${enters[@]}" F1
    if ! wait_text passes "Enter Frequency in MHz" 120; then
        row "passes per second" "not measured: the F1 window did not show after the Enter keys" "$cmd"
        return
    fi
    c1=$(cpu_ticks "$pid"); t1=$(now_ns); l1=$(line_bytes "$counts")
    # Each pass reads the status once: 2 bytes of request, 36 of frame.
    local reads=$(( (l1 - l0) / 38 ))
    if [ "$reads" -lt "$PASSES" ]; then
        row "passes per second" "not measured: only $reads status reads on the line for $PASSES Enter keys" "$cmd"
        return
    fi
    row "passes per second (instant radio)" \
        "$(awk -v n="$PASSES" -v ns=$(( t1 - t0 )) 'BEGIN { printf "%.0f", n / (ns / 1e9) }') per s ($PASSES passes in $(seconds $(( t1 - t0 ))) s)" "$cmd"
    row "CPU time per pass" \
        "$(awk -v n="$PASSES" -v t=$(( c1 - c0 )) -v hz="$TICKS" 'BEGIN { printf "%.3f", 1000 * t / hz / n }') ms ($(( c1 - c0 )) ticks of 1/$TICKS s for $PASSES passes; $reads status reads on the line)" "same run"
    tmux -L "$SOCKET" kill-session -t passes >/dev/null 2>&1
}

# A full table: 64 channels an operator might keep, every mode and filter
# the load sends, tags of seven characters.
write_full_table() {
    awk 'BEGIN {
        split("USB LSB CW AM FM RTTY", mode, " "); split("2.4 2.4 .50 6.0 6.0 .25", filter, " ")
        for (n = 0; n < 64; n++) {
            mhz = 3 + (n % 27); m = n % 6 + 1
            printf "\" %d %d\",\" %d %d %d %d %d\",\"CH%-5d\",\"%s\",\"%s\"\r\n",
                int(mhz / 10), mhz % 10, n % 10, (n * 3) % 10, (n * 7) % 10, 0, 0, n, mode[m], filter[m]
        }
    }' >"$1"
}

# 3. Line efficiency of the two whole-table transfers.
bench_line() {
    local cmd_read="paragon --port PTY --pause 0, paragon-sim paced at $BAUD baud behind line_meter; F7 m, then s (Save Memory to Disk: read all back) until the load/save menu"
    local cmd_load="same session; load/save menu 4, A, BENCH.MEM (64 full channels), then 3 (load into the radio) until the load/save menu"
    local counts=$WORK/line.counts
    start_paced_line "line efficiency, read all back" "$cmd_read" "$counts" || return
    write_full_table "$WORK/BENCH.MEM"
    tmux_start line "$PARAGON --port $LINE --pause 0"
    if ! wait_text line "$VERSION_TEXT"; then
        row "line efficiency, read all back" "not measured: no main screen" "$cmd_read"
        return
    fi
    sleep 1
    keys line F7
    wait_text line "Manage Mems" 10 && keys line m && wait_text line "Save Memory to Disk" 10 || {
        row "line efficiency, read all back" "not measured: the manage menu did not open (F7, m)" "$cmd_read"
        return
    }
    local b0 t0 b1 t1
    sleep 0.5
    b0=$(line_bytes "$counts"); t0=$(now_ns)
    keys line s
    if ! wait_text line "MEMORY LOAD/SAVE MENU" 300; then
        row "line efficiency, read all back" "not measured: the read did not end in the load/save menu" "$cmd_read"
        return
    fi
    t1=$(now_ns); b1=$(line_bytes "$counts")
    efficiency_row "line efficiency, read all back" $(( b1 - b0 )) $(( t1 - t0 )) "$cmd_read"
    # Beside it, on a paced line of its own, while this session waits in
    # the load/save menu.
    bench_page_read

    sleep 0.5
    keys line 4
    wait_text line "ENTER DRIVE LETTER" 10 && keys line A && wait_text line "ENTER FILENAME" 10 || {
        row "line efficiency, load a full table" "not measured: the file prompts did not show (4, A)" "$cmd_load"
        return
    }
    keys line -l BENCH.MEM
    keys line Enter
    sleep 1
    if ! wait_text line "MEMORY LOAD/SAVE MENU" 20 || screen_of line | grep -q "ENTER FILENAME\|FILE NOT FOUND"; then
        row "line efficiency, load a full table" "not measured: the table file was not read" "$cmd_load"
        return
    fi
    sleep 0.5
    b0=$(line_bytes "$counts"); t0=$(now_ns)
    keys line 3
    if ! wait_text line "NOW LOADING" 20 || ! wait_text line "MEMORY LOAD/SAVE MENU" 600; then
        row "line efficiency, load a full table" "not measured: the load did not end in the load/save menu" "$cmd_load"
        return
    fi
    t1=$(now_ns); b1=$(line_bytes "$counts")
    if screen_of line | grep -q "ERROR!"; then
        row "line efficiency, load a full table" "not measured: the load reported an error: $(screen_of line | grep -m1 'ERROR!')" "$cmd_load"
        return
    fi
    efficiency_row "line efficiency, load a full table" $(( b1 - b0 )) $(( t1 - t0 )) "$cmd_load"
    tmux -L "$SOCKET" kill-session -t line >/dev/null 2>&1
}
# 3a. A page's read of all channels back, as the full screen's read steps
# through them, one step a turn: paragon serve with the browser remote on a
# paced line of its own, a status age long enough that no status read of
# the pages' own falls in the measured time, and one page (web_load read)
# timing memory-read from sending it to its "done", the radio put back
# included. The bytes are the meter's before and after it.
bench_page_read() {
    local what="line efficiency, a page's read all back"
    local cmd="paragon serve --port PTY --pause 0 --status-age 600000 --web 127.0.0.1:0, paragon-sim paced at $BAUD baud behind line_meter; web_load read WEB TOKEN: memory-read sent to done, the radio put back included"
    local counts=$WORK/page-read.counts err=$WORK/page-read.err out=$WORK/page-read.out state=$WORK/page-read-state
    local b0 b1 ms result
    start_paced_line "$what" "$cmd" "$counts" || return
    # The start's status read is done once it says whether the radio answers.
    start_serve "$err" "$state" ' answer' --port "$LINE" --pause 0 --status-age 600000 \
        --listen 127.0.0.1:0 --web 127.0.0.1:0
    local pid=$SERVE_PID
    if [ -z "$WEB" ] || [ -z "$TOKEN" ] || ! grep -q ' answers: ' "$err"; then
        row "$what" "not measured: paragon serve did not start on the line: $(head -c 200 "$err")" "$cmd"
        kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
        return
    fi
    b0=$(line_bytes "$counts")
    "$WEB_LOAD" read "$WEB" "$TOKEN" >"$out" 2>&1
    b1=$(line_bytes "$counts")
    read -r _ ms _ result _ <"$out" || true
    if [ "${result:-}" = done ]; then
        efficiency_row "$what" $(( b1 - b0 )) "$(awk -v ms="$ms" 'BEGIN { printf "%.0f", ms * 1e6 }')" "$cmd"
    else
        row "$what" "not measured: web_load said $(head -c 200 "$out")" "$cmd"
    fi
    kill -TERM "$pid"; wait "$pid" 2>/dev/null
}

# 4. The one-shot load: a --since load of two changed channels beside the
# full load of the same table, on the paced line.
bench_since() {
    local cmd_since="paragon --port PTY --pause 0 --quiet memory load B.MEM --since A.MEM (A.MEM from memory read; B.MEM from its CSV export with channels 6 and 7 1 kHz higher), paragon-sim paced at $BAUD baud behind line_meter; wall time of the command"
    local cmd_full="same line: paragon --port PTY --pause 0 --quiet memory load B.MEM (all 64 channels)"
    local counts=$WORK/since.counts
    start_paced_line "memory load --since, 2 channels changed" "$cmd_since" "$counts" || return
    if ! "$PARAGON" --port "$LINE" --quiet memory read "$WORK/A.MEM" >/dev/null 2>"$WORK/since.err"; then
        row "memory load --since, 2 channels changed" "not measured: memory read failed: $(head -c 200 "$WORK/since.err")" "$cmd_since"
        return
    fi
    # Channels 6 and 7 one kHz higher, edited in CSV as a user would.
    "$PARAGON" memory export --csv "$WORK/A.MEM" |
        awk -F, 'BEGIN { OFS = "," } $1 == 6 || $1 == 7 { $3 = sprintf("%.6f", $3 + 0.001) } { print }' \
        >"$WORK/B.CSV"
    if ! "$PARAGON" memory import --csv "$WORK/B.CSV" "$WORK/B.MEM" >/dev/null 2>"$WORK/since.err"; then
        row "memory load --since, 2 channels changed" "not measured: memory import failed: $(head -c 200 "$WORK/since.err")" "$cmd_since"
        return
    fi
    local b0 t0 b1 t1 out
    for kind in since full; do
        b0=$(line_bytes "$counts"); t0=$(now_ns)
        if [ "$kind" = since ]; then
            out=$("$PARAGON" --port "$LINE" --pause 0 --quiet memory load "$WORK/B.MEM" --since "$WORK/A.MEM" 2>&1)
        else
            out=$("$PARAGON" --port "$LINE" --pause 0 --quiet memory load "$WORK/B.MEM" 2>&1)
        fi
        local status=$?
        t1=$(now_ns); b1=$(line_bytes "$counts")
        local what="memory load --since, 2 channels changed"
        [ "$kind" = full ] && what="memory load, the full table"
        if [ "$status" -ne 0 ]; then
            row "$what" "not measured: $(echo "$out" | head -c 200)" "$cmd_since"
            continue
        fi
        row "$what" "$(seconds $(( t1 - t0 ))) s, $(( b1 - b0 )) bytes on the line ($out)" \
            "$([ "$kind" = since ] && echo "$cmd_since" || echo "$cmd_full")"
    done
}
efficiency_row() {  # what bytes ns command
    local floor
    floor=$(awk -v b="$2" -v baud="$BAUD" 'BEGIN { printf "%.2f", b * 10 / baud }')
    row "$1" "$(awk -v ns="$3" -v f="$floor" 'BEGIN { printf "%.3f", (ns / 1e9) / f }') (wall $(seconds "$3") s / floor $floor s for $2 bytes)" "$4"
}

# 5. A full-table load through a USB adapter without low latency: the
# simulated radio paced at 1200 baud holds every reply until
# ADAPTER_HOLD_MS after its first byte (--reply-hold), as the adapter's
# latency timer does; beside it the same load without a hold, which is
# what low latency gives. A pseudo-terminal cannot be asked for low latency
# itself, so the two settings are modelled by the hold alone. The commands
# are counted in the wire trace of the run (its send lines, less the status
# requests), which costs microseconds against 25 ms a command.
bench_adapter() {  # hold-ms label
    local hold=$1 label=$2 session=adapter$1 trace=$WORK/adapter$1.trace
    local cmd="paragon --port PTY --pause 0 --trace FILE, paragon-sim --reply-hold $hold (paced at $BAUD baud); F7 m l, 4 A BENCH.MEM, then 3 until the load/save menu; commands: the trace's send lines but the status requests"
    start_sim --reply-hold "$hold" || { row "$label" "not measured: paragon-sim --reply-hold did not start" "$cmd"; return; }
    write_full_table "$WORK/BENCH.MEM"
    tmux_start "$session" "$PARAGON --port $PTY --pause 0 --trace $trace"
    if ! wait_text "$session" "$VERSION_TEXT"; then
        row "$label" "not measured: no main screen" "$cmd"
        return
    fi
    sleep 0.5
    keys "$session" F7
    wait_text "$session" "Manage Mems" 10 && keys "$session" m && wait_text "$session" "Load Mems to Radio" 10 &&
        keys "$session" l && wait_text "$session" "MEMORY LOAD/SAVE MENU" 20 && keys "$session" 4 &&
        wait_text "$session" "ENTER DRIVE LETTER" 10 && keys "$session" A && wait_text "$session" "ENTER FILENAME" 10 || {
        row "$label" "not measured: the load/save menu and its file prompts did not show" "$cmd"
        return
    }
    keys "$session" -l BENCH.MEM
    keys "$session" Enter
    sleep 1
    if ! wait_text "$session" "MEMORY LOAD/SAVE MENU" 20 || screen_of "$session" | grep -q "ENTER FILENAME\|FILE NOT FOUND"; then
        row "$label" "not measured: the table file was not read" "$cmd"
        return
    fi
    sleep 0.5
    local first t0 t1
    first=$(( $(wc -l <"$trace") + 1 ))
    t0=$(now_ns)
    keys "$session" 3
    if ! wait_text "$session" "NOW LOADING" 20 || ! wait_text "$session" "MEMORY LOAD/SAVE MENU" 900; then
        row "$label" "not measured: the load did not end in the load/save menu" "$cmd"
        return
    fi
    t1=$(now_ns)
    local commands
    commands=$(tail -n +"$first" "$trace" | awk '$2 == "send" && $3 != "5C" { n++ } END { print n + 0 }')
    row "$label" "wall $(seconds $(( t1 - t0 ))) s, $commands commands, $(awk -v n="$commands" -v ns=$(( t1 - t0 )) \
        'BEGIN { printf "%.1f", n / (ns / 1e9) }') commands per s" "$cmd"
    ADAPTER_NS[$hold]=$(( t1 - t0 ))
    ADAPTER_COMMANDS[$hold]=$commands
    tmux -L "$SOCKET" kill-session -t "$session" >/dev/null 2>&1
}
declare -A ADAPTER_NS ADAPTER_COMMANDS

# 6. The wire trace's cost per exchange, in process: the program's own
# work for a command exchange and a status read, through the bare port and
# through the tracing port writing to a file (best of five rounds of 1000).
bench_trace_cost() {
    local cmd="trace_cost FILE 1000: 1000 command exchanges and 1000 status reads against the in-process simulated radio, bare port and --trace's tracing port to a file in $WORK, best of 5"
    local out
    if ! out=$("$TRACE_COST" "$WORK/cost.trace" 1000 2>&1); then
        row "wire trace cost per exchange" "not measured: $out" "$cmd"
        return
    fi
    local kind bare traced
    while read -r kind bare traced; do
        row "wire trace cost, $kind" "$(awk -v b="$bare" -v t="$traced" 'BEGIN { printf "+%.1f us (%.2f us bare, %.2f us traced)", t - b, b, t }')" "$cmd"
    done <<<"$out"
}

# 6. The network server under the clients' load: 16 clients each asking
# f, m, v and s ten times a second, with the hostile ones beside them (one
# sending a byte at a time, one bursting 300 requests twice a second, one
# that never reads, one sending random bytes, one setting the frequency
# every 2 s; bench/net_load.cpp). The radio is the program's own --simulate
# one, paced at 1200 baud in both directions. `paragon serve` counts its
# status reads and sets and logs them at its end; a second server, polled
# by one client alone, gives the reads without the crowd.
row_of() { sed -n "$1p" <<<"$2"; }
reported_port() {  # log file
    local i
    for i in $(seq 200); do
        ports_in "$1"
        [ -n "$RIG" ] && { echo "$RIG"; return 0; }
        sleep 0.05
    done
    return 1
}
# The status reads a server logged at its end, per second of polling.
reads_row() {  # label log seconds how
    local reads sets
    reads=$(grep -o 'after [0-9]* status reads' "$2" | grep -o '[0-9]*')
    sets=$(grep -o '[0-9]* sets for the clients' "$2" | grep -o '^[0-9]*')
    if [ -z "$reads" ]; then
        row "$1" "not measured: no totals in the log: $(tail -c 200 "$2")" "$4"
        return
    fi
    row "$1" "$(awk -v r="$reads" -v s="$3" -v n="${sets:-0}" 'BEGIN { printf "%.2f per s of its own and for gets (%d in %d s; goal: 1 per status age of 1000 ms), besides the confirming read of each of %d sets", r / s, r, s, n }')" "$4"
}
bench_net() {
    local cmd="paragon serve --simulate --listen 127.0.0.1:0; net_load load PORT 16 $NET_SECONDS (16 clients, each f m v s ten times a second, and the hostile ones)"
    local err=$WORK/serve.err out=$WORK/net.poll port pid
    start_serve "$err" "" "" --simulate --listen 127.0.0.1:0
    pid=$SERVE_PID port=$RIG
    [ -n "$port" ] || { row "get answer time, 16 clients polling, hostile ones beside" "not measured: paragon serve reported no port" "$cmd"; return; }
    "$NET_LOAD" load "$port" 16 "$NET_SECONDS" >"$out" 2>&1
    local answers median p99 max errors sets
    read -r _ answers _ median _ p99 _ max _ errors _ sets <"$out" || true
    if [ -z "${answers:-}" ]; then
        row "get answer time, 16 clients polling, hostile ones beside" "not measured: net_load said $(head -c 200 "$out")" "$cmd"
        return
    fi
    row "get answer time, 16 clients polling, hostile ones beside (paragon serve)" "median $median ms, 99th percentile $p99 ms, max $max ms ($answers answers, $errors errors; $sets sets by the tracker; goals: 99th percentile 2 ms, max 20 ms)" "$cmd"

    kill -TERM "$pid"; wait "$pid" 2>/dev/null
    reads_row "status reads on the line in that load" "$err" "$NET_SECONDS" \
        "same run; the count of reads paragon serve logs at its end"

    # A server polled by one client alone: the reads do not grow with the
    # clients.
    local cmd_one="paragon serve --simulate --listen 127.0.0.1:0; net_load poll PORT 1 $NET_SECONDS"
    err=$WORK/serve1.err
    start_serve "$err" "" "" --simulate --listen 127.0.0.1:0
    pid=$SERVE_PID port=$RIG
    if [ -n "$port" ]; then
        "$NET_LOAD" poll "$port" 1 "$NET_SECONDS" >"$out" 2>&1
        kill -TERM "$pid"; wait "$pid" 2>/dev/null
        reads_row "status reads on the line, one client polling alone" "$err" "$NET_SECONDS" "$cmd_one"
    else
        row "status reads on the line, one client polling alone" "not measured: paragon serve reported no port" "$cmd_one"
    fi

    # Sets one after the other, on a server of their own with no other
    # client.
    err=$WORK/serve2.err
    start_serve "$err" "" "" --simulate --listen 127.0.0.1:0
    pid=$SERVE_PID port=$RIG
    local wall setMedian
    if [ -n "$port" ]; then
        "$NET_LOAD" set "$port" 10 >"$out" 2>&1
        read -r _ _ _ wall _ setMedian _ errors <"$out" || true
    fi
    kill -TERM "$pid"; wait "$pid" 2>/dev/null
    if [ -n "${wall:-}" ]; then
        # One F: "@", 7 digits, "W" and the closing "@" (10 commands of 2
        # bytes, each answered by 1) and the confirming status read
        # (2 + 36): 68 bytes.
        local floor=$(awk -v b=68 -v baud="$BAUD" 'BEGIN { printf "%.1f", 1000 * b * 10 / baud }')
        row "F wall time against its line floor" \
            "$(awk -v m="$setMedian" -v f="$floor" 'BEGIN { printf "%.3f", m / f }') (median $setMedian ms / floor $floor ms for 68 bytes; $errors errors)" \
            "paragon serve --simulate, no other client: net_load set PORT 10 (F 7074000 and F 14074000 in turn, each answered after its status read)"
    else
        row "F wall time against its line floor" "not measured: $(head -c 200 "$out" 2>/dev/null)" "net_load set PORT 10"
    fi

    # Key press to screen change in the full screen while the clients poll:
    # Up steps the radio 100 kHz; the frequency field on row 5 changes after
    # the pass's status read.
    local cmd_key="paragon --simulate --pause 0 --listen 127.0.0.1:0 in tmux, net_load poll PORT 16 $NET_SECONDS meanwhile; send-keys Up, then capture-pane every 5 ms until row 5 changes"
    err=$WORK/net.err
    tmux_start net "XDG_STATE_HOME=$WORK $PARAGON --simulate --pause 0 --listen 127.0.0.1:0 2>$err"
    if ! wait_text net "$VERSION_TEXT"; then
        row "key press to screen change, 16 clients polling" "not measured: no main screen" "$cmd_key"
        return
    fi
    port=$(reported_port "$err") || { row "key press to screen change, 16 clients polling" "not measured: no port reported" "$cmd_key"; return; }
    sleep 1
    "$NET_LOAD" poll "$port" 16 "$NET_SECONDS" >"$out" 2>&1 &
    local load=$!
    STARTED+=("$load")
    sleep 2
    local presses=() before p0 p1 k i
    for k in 1 2 3 4 5; do
        before=$(row_of 5 "$(screen_of net)")
        p0=$(now_ns)
        keys net Up
        for i in $(seq 400); do
            [ "$(row_of 5 "$(screen_of net)")" != "$before" ] && break
            sleep 0.005
        done
        p1=$(now_ns)
        presses+=($(( (p1 - p0) / 1000000 )))
        # A pause of its own each time (0.3 to 1.3 s): the server reads the
        # status once per status age while the clients are connected, and a
        # key that comes during such a read waits for it, so a fixed pause
        # would always meet it, or never.
        sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.3 + r / 32768 }')"
    done
    wait "$load"
    read -r _ answers _ median _ p99 _ max _ errors <"$out" || true
    row "key press to screen change, 16 clients polling" \
        "median $(printf '%s\n' "${presses[@]}" | sort -n | sed -n 3p) ms (of 5: ${presses[*]} ms; line floor 342 ms: 3 bytes of Z, 38 of the status read)" "$cmd_key"
    row "get answer time, 16 clients polling (full screen, keys typed)" "median ${median:-?} ms, 99th percentile ${p99:-?} ms, max ${max:-?} ms (${answers:-?} answers, ${errors:-?} errors)" "same run"
    tmux -L "$SOCKET" kill-session -t net >/dev/null 2>&1
}

for program in "$PARAGON" "$SIM" "$METER" "$TRACE_COST" "$NET_LOAD" "$WEB_LOAD" "$AUDIO_DELAY" "$DELAY_RELAY"; do
    if [ ! -x "$program" ]; then
        echo "bench: $program is missing; build it first (./build.sh bench)" >&2
        exit 1
    fi
done

# 7. The browser remote beside the rigctl server (bench/web_load.cpp): 16
# pages and 16 rigctl clients polling, a set every 1.5 s by one more
# client, and when each page holds the state that shows it; the status
# reads on the line meanwhile (both servers' totals, logged at the end); a
# page's frequency command against its line floor; the page's weight and
# its first full state.
bench_web() {
    local err=$WORK/web.err out=$WORK/web.out pid web rig token
    local cmd="paragon serve --simulate --listen 127.0.0.1:0 --web 127.0.0.1:0; web_load follow WEB RIG TOKEN 16 16 $NET_SECONDS"
    start_serve "$err" "$WORK/web-state" "" --simulate --listen 127.0.0.1:0 --web 127.0.0.1:0
    pid=$SERVE_PID web=$WEB rig=$RIG token=$TOKEN
    if [ -z "$web" ] || [ -z "$rig" ] || [ -z "$token" ]; then
        row "status change to every page showing it, 16 pages" "not measured: paragon serve reported no web port" "$cmd"
        return
    fi
    "$WEB_LOAD" follow "$web" "$rig" "$token" 16 16 "$NET_SECONDS" >"$out" 2>&1
    local changes median p99 max missed sentMedian
    read -r _ changes _ median _ p99 _ max _ missed _ sentMedian <"$out" || true
    if [ -n "${changes:-}" ]; then
        row "status change to every page showing it, 16 pages and 16 rigctl clients polling" \
            "after the set's RPRT 0: median $median ms, 99th percentile $p99 ms, max $max ms; after the F was sent: median $sentMedian ms ($changes page updates, $missed missed)" "$cmd"
    else
        row "status change to every page showing it" "not measured: web_load said $(head -c 200 "$out")" "$cmd"
    fi
    local started=$SERVE_STARTED_AT
    kill -TERM "$pid"; wait "$pid" 2>/dev/null
    local elapsed reads sets commands
    elapsed=$(awk -v a="$started" -v b="$(now_ns)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
    reads=$(grep -o 'after [0-9]* status reads' "$err" | grep -o '[0-9]*')
    sets=$(grep -o '[0-9]* sets for the clients' "$err" | grep -o '^[0-9]*')
    commands=$(grep -o '[0-9]* commands for the pages' "$err" | grep -o '^[0-9]*')
    if [ -n "$reads" ]; then
        row "status reads on the line in that load" \
            "$(awk -v r="$reads" -v s="$elapsed" -v n="${sets:-0}" -v c="${commands:-0}" 'BEGIN { printf "%.2f per s (%d in %.1f s for the rigctl clients and the pages together; goal: 1 per status age of 1000 ms), besides the confirming read of each of %d sets and %d page commands", r / s, r, s, n, c }')" \
            "same run; the totals paragon serve logs at its end"
    fi

    # A page's commands and its first state, on a server of their own.
    err=$WORK/web2.err
    start_serve "$err" "$WORK/web-state" "" --simulate --listen 127.0.0.1:0 --web 127.0.0.1:0
    pid=$SERVE_PID web=$WEB
    "$WEB_LOAD" command "$web" "$token" 10 >"$out" 2>&1
    local commands cmdMedian
    read -r _ commands _ cmdMedian _ <"$out" || true
    if [ -n "${cmdMedian:-}" ]; then
        # As for F: 10 commands of 2 bytes, each answered by 1, and the
        # confirming status read (2 + 36): 68 bytes.
        local floor=$(awk -v b=68 -v baud="$BAUD" 'BEGIN { printf "%.1f", 1000 * b * 10 / baud }')
        row "a page's frequency command, sent to done, against its line floor" \
            "$(awk -v m="$cmdMedian" -v f="$floor" 'BEGIN { printf "%.3f", m / f }') (median $cmdMedian ms / floor $floor ms for 68 bytes; $commands commands)" \
            "paragon serve --simulate --web 127.0.0.1:0, no other client: web_load command WEB TOKEN 10"
    else
        row "a page's frequency command against its line floor" "not measured: $(head -c 200 "$out")" "web_load command WEB TOKEN 10"
    fi
    "$WEB_LOAD" first "$web" "$token" >"$out" 2>&1
    local bytes firstMs
    read -r _ bytes _ firstMs <"$out" || true
    [ -n "${firstMs:-}" ] && row "page weight; request to its first full state on loopback" \
        "$bytes bytes (one document, nothing else); $firstMs ms from GET / to a state with the status and the memory table (pairing included)" \
        "web_load first WEB TOKEN, same server"
    kill -TERM "$pid"; wait "$pid" 2>/dev/null
}

# 8. The receiver's audio: paragon-sim's audio through a FIFO and ALSA's
# file plugin into `paragon serve --audio`. The delay from each of 20 time
# ticks of the simulated 5 MHz station to a headless Chromium page playing
# it (bench/audio_delay.cpp), with the page's jitter buffer and its gaps;
# the same through a slower network, the server's CPU with no page and with
# 16 pages alone, and the gaps during a load (8a to 8c below, on the same
# server); then 16 listening pages while 16 rigctl clients poll and one page
# reads all channels back: frames lost, the longest wait between two, bytes
# a second per page, and the server's CPU meanwhile (bench/web_load.cpp).
bench_audio() {
    local dir=$WORK/audio err=$WORK/audio/serve.err out=$WORK/audio/out sim pid pty web rig token i
    mkdir -p "$dir"
    mkfifo "$dir/rx.raw"
    printf 'pcm.radio {\n type file\n slave.pcm "null"\n file "/dev/null"\n infile "%s"\n format "raw"\n}\n' \
        "$dir/rx.raw" >"$dir/asoundrc"
    "$SIM" --audio "$dir/rx.raw" >"$dir/sim.out" 2>&1 &
    sim=$!
    STARTED+=("$sim")
    for i in $(seq 100); do
        pty=$(sed -n 's/.*radio on //p' "$dir/sim.out")
        [ -n "$pty" ] && break
        sleep 0.05
    done
    ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$dir/asoundrc start_serve "$err" "$dir/state" 'audio: capturing' \
        --port "$pty" --pause 0 --listen 127.0.0.1:0 --web 127.0.0.1:0 --audio radio
    pid=$SERVE_PID web=$WEB rig=$RIG token=$TOKEN
    local cmd="paragon-sim --audio FIFO; paragon serve --port PTY --web 127.0.0.1:0 --audio radio (ALSA file plugin on the FIFO)"
    if [ -z "$web" ] || [ -z "$token" ]; then
        row "receiver audio, end to end" "not measured: paragon serve reported no audio or no web port" "$cmd"
        return
    fi
    "$AUDIO_DELAY" "$web" "$token" 20 "$dir/profile" >"$out" 2>&1
    local bursts median max buffer target underruns rate codec
    read -r _ bursts _ median _ max _ buffer _ target _ underruns _ rate _ codec <"$out" || true
    if [ -n "${codec:-}" ]; then
        row "receiver audio delay, radio to the page's speaker, loopback" \
            "median $median ms, max $max ms over $bursts ticks (goal: median under 150 ms); jitter buffer $buffer ms of a $target ms target, $underruns underruns; $rate bytes/s ($codec)" \
            "$cmd; audio_delay WEB TOKEN 20 (headless Chromium tuned to the 5 MHz time station)"
    else
        row "receiver audio delay" "not measured: $(head -c 200 "$out")" "$cmd; audio_delay WEB TOKEN 20"
    fi
    audio_delay_relayed "$web" "$token" "$dir" "$cmd"
    audio_pages_cpu "$pid" "$web" "$rig" "$token" "$dir"
    audio_load_gaps "$web" "$rig" "$token" "$dir"
    local c0 c1 pages lost gap meanGap read
    c0=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    "$WEB_LOAD" listen "$web" "$rig" "$token" 16 16 "$NET_SECONDS" >"$out" 2>&1
    c1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    local seconds transfer ms captureGap spread
    read -r _ pages _ rate _ lost _ gap _ meanGap _ seconds _ transfer _ read _ ms _ captureGap _ spread <"$out" || true
    if [ -n "${spread:-}" ]; then
        row "receiver audio to 16 pages, 16 rigctl clients polling and a page reading the channels back" \
            "$lost frames lost, longest wait between two frames $gap ms (mean $meanGap ms; the page's buffer starts at 60 ms; $captureGap ms at most between two capture times, $spread ms the spread of capture to arrival); $rate bytes/s a page; $read channels read meanwhile" \
            "web_load listen WEB RIG TOKEN 16 16 $NET_SECONDS, same server"
        row "server CPU with 16 listening pages, 16 rigctl clients polling and a page reading the channels back" \
            "$(awk -v t=$(( c1 - c0 )) -v hz="$TICKS" -v s="$NET_SECONDS" 'BEGIN { printf "%.1f", 100 * t / hz / s }') % of one core (goal: under 5 %; encoding once for all pages)" \
            "same run, /proc/PID/stat of paragon serve"
    else
        row "receiver audio to 16 pages" "not measured: $(head -c 200 "$out")" "web_load listen WEB RIG TOKEN 16 16 $NET_SECONDS"
    fi
    kill -TERM "$pid" "$sim"; wait "$pid" "$sim" 2>/dev/null
}

# 8a. The delay through 50 ms more of network, each way: bench/delay_relay
# between the page and the server (this kernel has no netem), Chromium
# told to reach the server's host and port at the relay's.
AUDIO_NETWORK_MS=50
audio_delay_relayed() {  # web token dir how
    local web=$1 token=$2 dir=$3 how=$4 relay port i
    local label="receiver audio delay, radio to the page's speaker, ${AUDIO_NETWORK_MS} ms more on the network each way"
    "$DELAY_RELAY" "$web" "$AUDIO_NETWORK_MS" 120 >"$dir/relay.out" 2>&1 &
    relay=$!
    STARTED+=("$relay")
    for i in $(seq 100); do
        port=$(sed -n 's/^port //p' "$dir/relay.out")
        [ -n "$port" ] && break
        sleep 0.05
    done
    how="$how; delay_relay WEB $AUDIO_NETWORK_MS 120 in front of it; audio_delay WEB TOKEN 20 PROFILE RELAY (headless Chromium on http://localhost:WEB/, mapped to the relay's port, tuned to the 5 MHz time station)"
    if [ -z "$port" ]; then
        row "$label" "not measured: delay_relay said $(head -c 200 "$dir/relay.out")" "$how"
        return
    fi
    "$AUDIO_DELAY" "$web" "$token" 20 "$dir/profile-relayed" "$port" >"$dir/relayed.out" 2>&1
    kill "$relay"; wait "$relay" 2>/dev/null
    local bursts median max buffer target underruns rate codec
    read -r _ bursts _ median _ max _ buffer _ target _ underruns _ rate _ codec <"$dir/relayed.out" || true
    if [ -n "${codec:-}" ]; then
        row "$label" \
            "median $median ms, max $max ms over $bursts ticks (goal: median under 250 ms); jitter buffer $buffer ms of a $target ms target, $underruns underruns; $rate bytes/s ($codec)" \
            "$how"
    else
        row "$label" "not measured: $(head -c 200 "$dir/relayed.out")" "$how"
    fi
}

# 8b. The server's CPU while it captures with no page listening, then with
# 16 listening pages and nothing else (no rigctl client, no transfer), and
# the bytes each page gets.
audio_pages_cpu() {  # pid web rig token dir
    local pid=$1 web=$2 rig=$3 token=$4 dir=$5 c0 c1 t0 t1 out=$5/pages.out
    c0=$(cpu_ticks "$pid"); t0=$(now_ns)
    sleep "$NET_SECONDS"
    c1=$(cpu_ticks "$pid"); t1=$(now_ns)
    row "server CPU capturing and encoding, no page listening" \
        "$(audio_cpu_share $(( c1 - c0 )) $(( t1 - t0 )))" \
        "same server, no page connected; /proc/PID/stat of paragon serve over $NET_SECONDS s"
    c0=$(cpu_ticks "$pid"); t0=$(now_ns)
    "$WEB_LOAD" listen "$web" "$rig" "$token" 16 0 "$NET_SECONDS" none >"$out" 2>&1
    c1=$(cpu_ticks "$pid"); t1=$(now_ns)
    local pages rate lost gap meanGap seconds transfer channels ms captureGap spread
    read -r _ pages _ rate _ lost _ gap _ meanGap _ seconds _ transfer _ channels _ ms _ captureGap _ spread <"$out" || true
    if [ -z "${spread:-}" ]; then
        row "server CPU with 16 listening pages alone" "not measured: $(head -c 200 "$out")" "web_load listen WEB RIG TOKEN 16 0 $NET_SECONDS none"
        return
    fi
    row "server CPU with 16 listening pages alone" \
        "$(audio_cpu_share $(( c1 - c0 )) $(( t1 - t0 ))) (goal: under 5 %); $rate bytes/s a page; $lost frames lost, longest wait between two frames $gap ms ($captureGap ms at most between two capture times, $spread ms the spread of capture to arrival)" \
        "same server: web_load listen WEB RIG TOKEN 16 0 $NET_SECONDS none (16 pages, no rigctl client, no transfer); /proc/PID/stat of paragon serve from its start to its end, pairing and handshakes included"
}
audio_cpu_share() {  # ticks ns
    awk -v t="$1" -v hz="$TICKS" -v ns="$2" 'BEGIN { printf "%.1f %% of one core (%d ticks of 1/%d s in %.1f s)", 100 * t / hz / (ns / 1e9), t, hz, ns / 1e9 }'
}

# 8c. Gaps in the audio while the page's load of 64 full channels keeps the
# line and 16 rigctl clients poll: a headless Chromium page counts its
# jitter buffer's underruns over the load (audio_delay watch, told the end
# with SIGUSR1), and 16 pages of web_load count the frames lost and the
# longest wait between two.
audio_load_gaps() {  # web rig token dir
    local web=$1 rig=$2 token=$3 dir=$4 watcher i out=$4/load.out seen=$4/watch.out
    local how="same server: audio_delay watch WEB TOKEN PROFILE 300 (a listening Chromium page); web_load listen WEB RIG TOKEN 16 16 120 load (16 listening pages, 16 rigctl clients each f and m ten times a second, and a page uploading 64 full channels and loading them into the radio, until its done)"
    "$AUDIO_DELAY" watch "$web" "$token" "$dir/profile-watch" 300 >"$seen" 2>&1 &
    watcher=$!
    STARTED+=("$watcher")
    for i in $(seq 300); do
        grep -q '^playing' "$seen" && break
        kill -0 "$watcher" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q '^playing' "$seen"; then
        row "audio gaps during a 64-channel memory load, 16 rigctl clients polling" "not measured: $(head -c 200 "$seen")" "$how"
        kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null
        return
    fi
    "$WEB_LOAD" listen "$web" "$rig" "$token" 16 16 120 load >"$out" 2>&1
    kill -USR1 "$watcher"; wait "$watcher" 2>/dev/null
    local pages rate lost gap meanGap seconds transfer channels ms captureGap spread
    read -r _ pages _ rate _ lost _ gap _ meanGap _ seconds _ transfer _ channels _ ms _ captureGap _ spread <"$out" || true
    local underruns watched buffer target maxTarget frames
    read -r _ underruns _ watched _ buffer _ target _ maxTarget _ frames _ <<<"$(grep '^underruns' "$seen")" || true
    if [ -z "${spread:-}" ] || [ -z "${underruns:-}" ]; then
        row "audio gaps during a 64-channel memory load, 16 rigctl clients polling" "not measured: $(head -c 200 "$out") $(head -c 200 "$seen")" "$how"
        return
    fi
    row "audio gaps during a 64-channel memory load, 16 rigctl clients polling: the page's jitter buffer" \
        "$underruns underruns in $watched s (goal: none); buffer $buffer ms of a $target ms target at the end, the target at most $maxTarget ms; $frames frames played" \
        "$how"
    row "the same load: frames at 16 more listening pages" \
        "$lost frames lost, longest wait between two frames $gap ms (mean $meanGap ms; $captureGap ms at most between two capture times, $spread ms the spread of capture to arrival); $channels channels loaded in $(awk -v m="$ms" 'BEGIN { printf "%.1f", m / 1000 }') s" \
        "same run"
}

# 9. The hostile web, beside the network storm: in a network namespace of
# its own (unshare), so that the hostile clients and the operator come from
# addresses beyond loopback (192.0.2.2 to .10), `paragon serve --web
# 0.0.0.0:0` (HTTPS) with the operator's browser pairing and sending
# commands while a paired page pings and never reads, 50 connections send
# their headers a byte every 200 ms, one address sends wrong tokens and
# 100 TLS pages are dropped without a close (bench/web_load.cpp). Then the
# server's memory, its descriptors and page slots left over.
bench_hostile() {
    local cmd="unshare -rn: paragon serve --simulate --web 0.0.0.0:0 (HTTPS); web_load hostile WEB TOKEN $NET_SECONDS PID"
    local out=$WORK/hostile.out inner=$WORK/hostile.sh
    if ! unshare -rn true 2>/dev/null || ! command -v ip >/dev/null; then
        row "the operator's pairing and commands under a hostile web" "not measured: no network namespace here (unshare -rn, ip)" "$cmd"
        return
    fi
    cat >"$inner" <<'INNER'
set -u
ip link set lo up
for n in 1 2 3 4 5 6 7 8 9 10; do ip addr add 192.0.2.$n/32 dev lo; done
XDG_STATE_HOME=$STATE "$PARAGON" serve --simulate --listen 127.0.0.1:0 --web 0.0.0.0:0 2>"$ERR" &
pid=$!
for i in $(seq 200); do
    web=$(grep -o 'browser remote on https://[^ ,]*' "$ERR" 2>/dev/null | head -1 | grep -o ':[0-9]*/' | tr -d ':/')
    [ -n "$web" ] && break
    sleep 0.05
done
token=$(tr -d '\n' <"$STATE/paragon/web-token" 2>/dev/null)
before=$(wc -l <"$ERR")
"$WEB_LOAD" hostile "$web" "$token" "$HOSTILE_SECONDS" "$pid"
echo "log_lines $(( $(wc -l <"$ERR") - before ))"
kill -TERM "$pid"; wait "$pid"
INNER
    PARAGON=$PARAGON WEB_LOAD=$WEB_LOAD STATE=$WORK/hostile-state ERR=$WORK/hostile.err HOSTILE_SECONDS=$NET_SECONDS \
        unshare -rn bash "$inner" >"$out" 2>&1
    declare -A f
    read -ra words <<<"$(grep -h '^pair_median_ms\|^log_lines' "$out" | tr '\n' ' ')"
    local i
    for ((i = 0; i + 1 < ${#words[@]}; i += 2)); do f[${words[i]}]=${words[i + 1]}; done
    if [ -z "${f[pair_median_ms]:-}" ]; then
        row "the operator's pairing and commands under a hostile web" "not measured: $(head -c 200 "$out")" "$cmd"
        return
    fi
    row "the operator's pairing under a hostile web (a fresh HTTPS connection and POST /pair each)" \
        "median ${f[pair_median_ms]} ms, max ${f[pair_max_ms]} ms (${f[pairs]} paired, ${f[pair_failed]} refused; goal: under 1 s, always)" "$cmd"
    row "the operator's frequency command under a hostile web, sent to done" \
        "median ${f[cmd_median_ms]} ms, max ${f[cmd_max_ms]} ms (${f[cmds]} done, ${f[cmd_failed]} not; line floor 566.7 ms; goal: under 1 s, always)" "same run"
    row "the server's memory through the hostile web" "peak ${f[hwm_kb]} kB (VmHWM), ${f[rss_kb]} kB after (goal: under 20 MB)" "same run; /proc/PID/status"
    row "left over after the hostile web" \
        "$(( f[fds_after] - f[fds_before] )) descriptors (${f[fds_before]} before, ${f[fds_after]} after); $(( 32 - f[pages_after] )) of 32 page slots (${f[pages_after]} pages could connect after); goal: none" \
        "same run; /proc/PID/fd, then pages opened until refused"
    row "what the hostile clients met" \
        "${f[dropped]} TLS pages dropped, ${f[slow_ended]} slow connections ended or refused, ${f[wrong_refused]} wrong tokens refused, the pinging page closed ${f[pinger_closed]} times; ${f[log_lines]} log lines in all" \
        "same run"
}

# 10. A silent radio (paragon-sim --fault silent:1:0, every byte unanswered
# from the first) behind `paragon serve --web`: one rigctl client asking f
# 250 ms after each reply for SILENT_SECONDS, with no page connected and
# then with one. The failing status reads are the server's own count,
# logged at its end; each costs the reply time-out (2000 ms), so one per
# status age and reply time-out is the most there should be.
bench_silent() {
    local pages err out web rig token pid i replies errors failed
    for pages in 0 1; do
        local what="silent radio, one rigctl client asking f every 250 ms, $pages page(s) connected"
        local cmd="paragon-sim --fault silent:1:0; paragon serve --port PTY --listen 127.0.0.1:0 --web 127.0.0.1:0; web_load silent WEB RIG TOKEN $pages $SILENT_SECONDS"
        start_sim --fault silent:1:0 || { row "$what" "not measured: paragon-sim did not start" "$cmd"; continue; }
        err=$WORK/silent$pages.err
        out=$WORK/silent$pages.out
        # The start's own status read fails too; it is not the clients'.
        start_serve "$err" "$WORK/web-state" 'does not answer' --port "$PTY" --listen 127.0.0.1:0 --web 127.0.0.1:0
        pid=$SERVE_PID web=$WEB rig=$RIG token=$TOKEN
        if [ -z "$web" ] || [ -z "$rig" ] || [ -z "$token" ]; then
            row "$what" "not measured: paragon serve reported no ports" "$cmd"
            kill -TERM "$pid"; wait "$pid" 2>/dev/null
            continue
        fi
        "$WEB_LOAD" silent "$web" "$rig" "$token" "$pages" "$SILENT_SECONDS" >"$out" 2>&1
        kill -TERM "$pid"; wait "$pid" 2>/dev/null
        read -r _ replies _ errors <"$out" || true
        failed=$(grep -o 'status reads ([0-9]* failed)' "$err" | grep -o '[0-9]* failed' | grep -o '[0-9]*')
        if [ -z "${replies:-}" ] || [ -z "$failed" ]; then
            row "$what" "not measured: $(head -c 200 "$out") $(tail -c 200 "$err")" "$cmd"
            continue
        fi
        row "$what" "$(awk -v f="$failed" -v s="$SILENT_SECONDS" -v r="$replies" -v e="$errors" 'BEGIN { printf "%d failing status reads in %d s (at most %d: one per status age 1 s + reply time-out 2 s), %d gets answered (%d of them RPRT -5)", f, s, int(s / 3) + 1, r, e }')" "$cmd"
    done
}

# ONLY=net (or web, audio, hostile, silent, startup, passes, line, since, idle, adapter, trace) takes that group
# of figures alone.
ONLY=${ONLY:-}
wanted() { [ -z "$ONLY" ] || [ "$ONLY" = "$1" ]; }
if wanted startup; then
    note "start-up"
    bench_startup "start-up time to the first main screen (radio at 1200 baud)"
    bench_startup "start-up time to the first main screen (instant radio)" "$SIM_NO_PACE"
fi
wanted passes && { note "passes"; bench_passes; }
wanted line && { note "line efficiency (takes a few minutes at $BAUD baud)"; bench_line; }
wanted since && { note "one-shot load, --since against full (about a minute)"; bench_since; }
wanted idle && { note "idle (${IDLE_SECONDS} s)"; bench_idle; bench_memory_web; }
if wanted adapter; then
    note "a ${ADAPTER_HOLD_MS} ms USB adapter hold, and none (takes about two minutes)"
    bench_adapter "$ADAPTER_HOLD_MS" "full-table load, adapter holding replies ${ADAPTER_HOLD_MS} ms (no low latency)"
    bench_adapter 0 "full-table load, no hold (low latency)"
    if [ -n "${ADAPTER_NS[$ADAPTER_HOLD_MS]:-}" ] && [ -n "${ADAPTER_NS[0]:-}" ] && [ "${ADAPTER_COMMANDS[0]}" -gt 0 ]; then
        row "cost of the ${ADAPTER_HOLD_MS} ms hold" "$(awk -v a="${ADAPTER_NS[$ADAPTER_HOLD_MS]}" -v b="${ADAPTER_NS[0]}" -v n="${ADAPTER_COMMANDS[0]}" \
            'BEGIN { printf "+%.1f s, %.1f ms per command", (a - b) / 1e9, (a - b) / 1e6 / n }')" "the two rows above"
    fi
fi
wanted trace && { note "wire trace cost"; bench_trace_cost; }
wanted net && { note "network server (${NET_SECONDS} s of polling)"; bench_net; }
wanted web && { note "browser remote (${NET_SECONDS} s of pages and polling)"; bench_web; }
wanted audio && { note "receiver audio (about two minutes)"; bench_audio; }
wanted hostile && { note "the browser remote under a hostile web (${NET_SECONDS} s)"; bench_hostile; }
wanted silent && { note "a silent radio, without and with a page (2 x ${SILENT_SECONDS} s)"; bench_silent; }

echo
echo "paragon benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -srm), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo
printf '| %s | %s | %s |\n' "figure" "measured" "command"
printf '| --- | --- | --- |\n'
for r in "${ROWS[@]}"; do
    IFS=$'\t' read -r what value how <<<"$r"
    printf '| %s | %s | %s |\n' "$what" "$value" "$how"
done
