# Sourced by the desktop scripts: a virtual X display of our own, and the CPU
# time a process has used.
#
# start_xvfb SCRATCH_DIR: starts Xvfb, which picks a free display number and
# writes it to fd 3; sets xvfb_pid and exports DISPLAY. Returns 1 when no
# display appears within ten seconds. The caller kills xvfb_pid.
start_xvfb() {
    local scratch=$1
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$scratch/display" ]] && break
        sleep 0.1
    done
    [[ -s "$scratch/display" ]] || return 1
    export DISPLAY=":$(head -n1 "$scratch/display")"
}

# cpu_ticks PID: user + system time in clock ticks (fields 14 and 15 of
# /proc/PID/stat; the command name, field 2, may hold spaces, so fields count
# from its ')').
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

# idle_cpu_percent PID SECONDS: the percent of one core PID used over SECONDS.
idle_cpu_percent() {
    local before after started ended
    before=$(cpu_ticks "$1")
    started=$(date +%s.%N)
    sleep "$2"
    after=$(cpu_ticks "$1")
    ended=$(date +%s.%N)
    awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$started" -v e="$ended" \
        'BEGIN { printf "%.2f %.1f\n", 100 * t / hz / (e - s), e - s }'
}
