# Prints the CPU time a process used over a stretch, as a share of one core:
# the time its threads spent on a CPU by the scheduler's own count
# (nanoseconds, /proc/PID/task/*/schedstat), not the clock ticks of
# /proc/PID/stat, which a short stretch holds only a few of. With
# VT_IDLE_THREADS=1 each thread's share follows, by the thread's name.
#   measure_idle_cpu PID SECONDS WHAT   ("idle CPU" WHAT, for a quiet stretch)
thread_cpu_ns() {
  local pid=$1 task
  for task in /proc/"$pid"/task/*; do
    [ -r "$task/schedstat" ] || continue
    printf '%s %s %s\n' "${task##*/}" "$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null)" "$(tr ' ' '_' <"$task/comm" 2>/dev/null)"
  done
}

# Prints "LABEL over T s: P % of one core" for PID's threads over SECONDS.
#   measure_cpu PID SECONDS LABEL
measure_cpu() {
  local pid=$1 seconds=$2 label=$3
  local before after t0 t1
  before=$(thread_cpu_ns "$pid")
  t0=$(date +%s%N)
  sleep "$seconds"
  after=$(thread_cpu_ns "$pid")
  t1=$(date +%s%N)
  awk -v ns=$((t1 - t0)) -v label="$label" -v threads="${VT_IDLE_THREADS:-0}" '
    NR == FNR { start[$1] = $2; next }
    { used = $2 - ($1 in start ? start[$1] : 0); total += used; by[$3] += used }
    END {
      printf "%s over %.1f s: %.2f %% of one core\n", label, ns / 1e9, total / ns * 100
      if (threads == 1) for (name in by) if (by[name] > 0) printf "  thread %s: %.3f %%\n", name, by[name] / ns * 100
    }' <(echo "$before") <(echo "$after")
}

measure_idle_cpu() { measure_cpu "$1" "$2" "idle CPU$3"; }
