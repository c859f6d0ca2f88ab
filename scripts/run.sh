#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it. Extra arguments go to the tool,
# for example: scripts/run.sh --simulate
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$(nproc)" --target tarvik
exec build/dev/src/tarvik "$@"
