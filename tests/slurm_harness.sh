# Sourced by the cluster tests: a throw-away single-node Slurm cluster of
# Debian's munged, slurmctld and slurmd, all confined to one folder.
#
# start_slurm FOLDER writes a munge key and a slurm.conf with ports of its
# own into FOLDER, starts the three daemons in the foreground (put in the
# background here, so their process ids are ours) and waits until the node
# takes jobs; it exports SLURM_CONF so sbatch, squeue and scontrol talk to
# this cluster only. stop_slurm ends exactly the daemons it started, by
# their process ids; call it from an EXIT trap so a failed check cannot
# leave a daemon behind. Needs root, as the daemons run as the current user
# and slurmd must be able to start jobs as any user.

slurm_pids=()
slurm_dir=""

# A TCP port on the loopback that nothing listens on right now.
slurm_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# Prints the logs of the daemons, for a failure report.
slurm_logs() {
  local log
  for log in "$slurm_dir"/log/*.log; do
    [ -f "$log" ] || continue
    echo "--- $log (last lines)"
    tail -n 20 "$log"
  done
}

start_slurm() { # folder
  slurm_dir="$1"
  local me node_cpus memory ctld_port slurmd_port
  mkdir -p "$slurm_dir"/{munge,state,spool,log}
  chmod 700 "$slurm_dir" "$slurm_dir/munge"
  me="$(id -un)"
  node_cpus="$(nproc)"
  memory="$(($(awk '/^MemTotal:/ {print $2}' /proc/meminfo) / 1024 / 2))"
  ctld_port="$(slurm_free_port)"
  slurmd_port="$(slurm_free_port)"
  while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port="$(slurm_free_port)"; done

  # munged insists on a private key file owned by the user it runs as.
  head -c 1024 /dev/urandom >"$slurm_dir/munge/munge.key"
  chmod 400 "$slurm_dir/munge/munge.key"
  munged --foreground --force --key-file="$slurm_dir/munge/munge.key" \
    --socket="$slurm_dir/munge/munge.socket" --pid-file="$slurm_dir/munge/munged.pid" \
    --seed-file="$slurm_dir/munge/munged.seed" --log-file="$slurm_dir/log/munged.log" \
    >>"$slurm_dir/log/munged.out" 2>&1 &
  slurm_pids+=($!)

  # No cgroups and no accounting: a sandbox without systemd has neither,
  # and the tests only need jobs to run and dependencies to be honoured.
  cat >"$slurm_dir/slurm.conf" <<EOF
ClusterName=glyphmint-test
SlurmctldHost=$(hostname -s)(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=$me
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$slurm_dir/munge/munge.socket
StateSaveLocation=$slurm_dir/state
SlurmdSpoolDir=$slurm_dir/spool
SlurmctldPidFile=$slurm_dir/slurmctld.pid
SlurmdPidFile=$slurm_dir/slurmd.pid
SlurmctldLogFile=$slurm_dir/log/slurmctld.log
SlurmdLogFile=$slurm_dir/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MaxArraySize=1001
SlurmctldTimeout=30
SlurmdTimeout=30
InactiveLimit=0
MinJobAge=300
KillWait=5
Waittime=0
NodeName=glyphnode NodeHostname=$(hostname -s) NodeAddr=127.0.0.1 CPUs=$node_cpus RealMemory=$memory State=UNKNOWN
PartitionName=main Nodes=glyphnode Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF="$slurm_dir/slurm.conf"
  # slurmd sets up its cgroup plugin even when nothing uses it, and finding
  # which one to load fails where no cgroup file system is mounted (a chroot,
  # a container). Naming the plugin skips that search; with process tracking
  # by /proc and no task plugin it then never touches a cgroup.
  echo "CgroupPlugin=cgroup/v1" >"$slurm_dir/cgroup.conf"

  # Wait for munged's socket before the Slurm daemons ask it for credentials.
  local tries=0
  until [ -S "$slurm_dir/munge/munge.socket" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then echo "slurm harness: munged did not start" >&2; slurm_logs >&2; return 1; fi
    sleep 0.1
  done

  slurmctld -D -c -i -f "$SLURM_CONF" >>"$slurm_dir/log/slurmctld.out" 2>&1 &
  slurm_pids+=($!)
  slurmd -D -N glyphnode -f "$SLURM_CONF" >>"$slurm_dir/log/slurmd.out" 2>&1 &
  slurm_pids+=($!)

  # The node is ready when the controller reports it idle.
  tries=0
  until sinfo -h -n glyphnode -o '%T' 2>/dev/null | grep -qx idle; do
    tries=$((tries + 1))
    local pid dead=""
    for pid in "${slurm_pids[@]}"; do kill -0 "$pid" 2>/dev/null || dead=1; done
    if [ "$tries" -gt 300 ] || [ -n "$dead" ]; then
      echo "slurm harness: the node did not become idle (a daemon ended, or 30 s passed)" >&2
      sinfo -N -l >&2 2>&1 || true
      slurm_logs >&2
      return 1
    fi
    sleep 0.1
  done
}

# Ends the daemons this harness started, newest first, and waits for them.
stop_slurm() {
  local i pid
  # Jobs still queued or running would leave slurmstepd processes behind.
  if [ ${#slurm_pids[@]} -gt 0 ] && [ -n "${SLURM_CONF:-}" ]; then
    scancel --user="$(id -un)" 2>/dev/null || true
  fi
  for ((i = ${#slurm_pids[@]} - 1; i >= 0; i--)); do
    pid="${slurm_pids[$i]}"
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  slurm_pids=()
}

# Waits until job `id` has left the queue; prints its final state.
wait_for_job() { # job id, seconds
  local id="$1" limit="$2" start=$SECONDS state
  while squeue -h -j "$id" 2>/dev/null | grep -q .; do
    if [ $((SECONDS - start)) -gt "$limit" ]; then echo "TIMEOUT"; return; fi
    sleep 0.5
  done
  state="$(scontrol -o show job "$id" 2>/dev/null | grep -o 'JobState=[A-Z_]*' | head -n 1 | cut -d= -f2)"
  echo "${state:-GONE}"
}
