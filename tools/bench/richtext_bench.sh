#!/usr/bin/env bash
# Rendering a 200 KB licence with the launcher's rich-text renderer: the
# median of several runs. Google Benchmark exists only for the host, and the
# tokenizer and renderer use no system headers, so this is a native build of
# the same sources the launcher compiles.
#   tools/bench/richtext_bench.sh [repetitions]   (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
repetitions=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -O2 -I"$root" "$root/tools/bench/richtext_bench.cpp" \
  "$root/skin/richtext/rich_text_renderer.cpp" "$root/skin/richtext/rich_text_tokenizer.cpp" \
  -lbenchmark -lpthread -o "$work/richtext_bench"
"$work/richtext_bench" --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true
