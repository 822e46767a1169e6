#!/usr/bin/env bash
# A short run of every fuzz target, each from its seeds in fuzz/corpus/T
# (which stay as they are: what a run finds goes to a scratch directory).
# Builds the targets with clang in build-fuzz first. Fails when a target
# crashes, leaks, hangs or breaks one of its checks; the input that did it
# is kept in build-fuzz/findings/. Usage: bash fuzz/run.sh [SECONDS_EACH]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
targets=(fuzz_key_decoder fuzz_terminfo fuzz_source fuzz_info fuzz_markdown fuzz_round_trip fuzz_viewer fuzz_viewer_raw fuzz_viewer_large)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
CXX=clang++ CC=clang cmake -S . -B build-fuzz "${generator[@]}" -DRAVELIN_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"
findings=build-fuzz/findings
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for t in "${targets[@]}"; do
  mkdir -p "$scratch/$t"
  echo "+ $t for ${seconds} s"
  if ! build-fuzz/fuzz/$t -max_total_time="$seconds" -timeout=20 -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$findings/$t-" "$scratch/$t" "fuzz/corpus/$t" 2>"$scratch/$t.log"; then
    tail -n 60 "$scratch/$t.log"
    echo "$t failed: the input is in $findings/"
    failed=1
  else
    grep -E 'stat::(number_of_executed_units|average_exec_per_sec)' "$scratch/$t.log" | sed 's/^/  /'
  fi
done
exit $failed
