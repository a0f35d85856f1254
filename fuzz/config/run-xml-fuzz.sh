#!/usr/bin/env bash
# Builds the XmlDocument fuzz target with clang, ASan and UBSan and runs it for the
# given number of seconds (default 60), seeded with the shipped XML files (inputs
# are kept to 4 KiB: small inputs run many times faster under the sanitizers; a
# parse that is not linear shows up in the slow-input report, and the tests and
# benchmarks check the big hostile shapes).
#   fuzz/config/run-xml-fuzz.sh [SECONDS] [BUILD_DIR]
# Exits non-zero when the fuzzer finds a crash, a leak or a sanitizer report; the
# input that caused it is left in BUILD_DIR/fuzz/artifacts/.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
dir=${2:-$top/build-fuzz}
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DKEYLOFT_FUZZ=ON -DKEYLOFT_TESTS=OFF \
  -DKEYLOFT_BENCH=OFF -DKEYLOFT_SANITIZE=address >/dev/null
cmake --build "$dir" --target keyloft-fuzz-xml -- -j2
corpus="$dir/fuzz/xml-corpus"
mkdir -p "$corpus" "$dir/fuzz/artifacts"
find "$top/data" -name '*.xml' -exec cp {} "$corpus/" \;
# Recovery seeds: runs of start tags whose end tags match none of them, match
# deep in the stack, or close elements of the same name out of order (the
# shapes that once made the parse quadratic).
python3 - "$corpus" <<'SEEDS'
import sys
out = sys.argv[1]
seeds = {
    "stray-end-tags": "<a>" * 500 + "</b>" * 500,
    "stray-end-tags-nested": "<r>" + "<a><b>" * 250 + "</c>" * 250 + "</a>" * 250 + "</r>",
    "same-names-out-of-order": "<r>" + "<a><a><b>" * 120 + "</a></b></x>" * 120 + "</r>",
    "unended-with-children": "<r>" + "<a><i/><i/>" * 200 + "</r>",
}
for name, text in seeds.items():
    with open(f"{out}/seed-{name}.xml", "w") as f:
        f.write(text)
SEEDS
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
"$dir/fuzz/keyloft-fuzz-xml" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 -report_slow_units=2 \
  -artifact_prefix="$dir/fuzz/artifacts/" "$corpus"
