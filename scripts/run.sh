#!/usr/bin/env bash
# Installs what is missing, builds Keyloft and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" keyloft keyloft-probe
exec "$top/build/keyloft/keyloft" "$@"
