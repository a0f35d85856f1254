#!/usr/bin/env bash
# Builds the import fuzz target with clang, ASan and UBSan and runs it for the
# given number of seconds (default 60), seeded with profile and macro files of
# the exchange format (a settings byte and a file title line before each).
#   fuzz/keys/run-import-fuzz.sh [SECONDS] [BUILD_DIR]
# Exits non-zero when the fuzzer finds a crash, a leak, a sanitizer report or a
# partial import; the input that caused it is left in BUILD_DIR/fuzz/artifacts/.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
dir=${2:-$top/build-fuzz}
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DKEYLOFT_FUZZ=ON -DKEYLOFT_TESTS=OFF \
  -DKEYLOFT_BENCH=OFF -DKEYLOFT_SANITIZE=address >/dev/null
cmake --build "$dir" --target keyloft-fuzz-import -- -j2
corpus="$dir/fuzz/import-corpus"
mkdir -p "$corpus" "$dir/fuzz/artifacts"
python3 - "$corpus" <<'SEEDS'
import sys
out = sys.argv[1]
decl = '<?xml version="1.0" encoding="UTF-8"?>\r\n'
def steps(n):
    return "".join(f'<item desc="K{i}" type="{2 + i % 2}" value="{65 + i % 26}" delay_time="{i % 40}"/>\r\n'
                   for i in range(n))
profile = (decl + '<profile>\r\n<profileinfo name="Game"/>\r\n<keyitems>\r\n'
    '<item fn_layer="0" key_code="41" layout_value="0" layout_desc="" macro_type="2" macro_value="40" '
    'macro_value2="0" macro_value3="0" macro_desc="&lt;ENTER&gt;"/>\r\n'
    '<item fn_layer="1" key_code="4" layout_value="0" layout_desc="" macro_type="3" macro_value="7" '
    'macro_value2="0" macro_value3="0" macro_desc="Fire"/>\r\n'
    '<item fn_layer="1" key_code="4" layout_value="0" layout_desc="" macro_type="3" macro_value="9" '
    'macro_value2="0" macro_value3="0" macro_desc="Ice"/>\r\n'
    '</keyitems>\r\n'
    '<macroinfo name="Fire" macro_id="7" times="2" type="1" delaytime="0">\r\n<macroitems>\r\n'
    + steps(3) + '</macroitems>\r\n</macroinfo>\r\n'
    '<macroinfo name="Ice" macro_id="9" times="1" type="1" delaytime="5">\r\n<macroitems>\r\n'
    + steps(2) + '</macroitems>\r\n</macroinfo>\r\n</profile>\r\n')
macro = (decl + '<macro>\r\n<macroinfo name="m" times="5" type="1" delaytime="0"/>\r\n<macroitems>\r\n'
    + steps(6) + '</macroitems>\r\n</macro>\r\n')
seeds = {
    "profile": b"\x00Work.keys.xml\n" + profile.encode(),
    "profile-refused-key": b"\x0eCaf\xe9.xml\n" + profile.encode(),
    "profile-refused-step": b"\x0aGame.xml\n" + profile.encode(),
    "macro": b"\x01Combo.v2.xml\n" + macro.encode(),
    "macro-refused": b"\x0bCaf\xc3\xa9.xml\n" + macro.encode(),
    "profile-empty-keys": b"\x00Empty.xml\n" + (decl + "<profile>\r\n<keyitems/>\r\n</profile>\r\n").encode(),
}
for name, data in seeds.items():
    with open(f"{out}/seed-{name}", "wb") as f:
        f.write(data)
SEEDS
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
"$dir/fuzz/keyloft-fuzz-import" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
  -report_slow_units=2 -artifact_prefix="$dir/fuzz/artifacts/" "$corpus"
