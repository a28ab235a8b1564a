# Prints the CPU time a process used over a quiet stretch, as a share of one core.
#   measure_idle_cpu PID SECONDS WHAT
measure_idle_cpu() {
  local pid=$1 seconds=$2 what=$3
  local ticks before after t0 t1
  ticks=$(getconf CLK_TCK)
  before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  t0=$(date +%s%N)
  sleep "$seconds"
  after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  t1=$(date +%s%N)
  awk -v b="$before" -v a="$after" -v hz="$ticks" -v ns=$((t1 - t0)) -v what="$what" 'BEGIN {
    printf "idle CPU%s over %.1f s: %.2f %% of one core (%d ticks of 1/%d s)\n", what, ns / 1e9, (a - b) / hz / (ns / 1e9) * 100, a - b, hz
  }'
}
