#!/usr/bin/env bash
# The same set-up as run.sh, then every test, headless.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
velmora_setup
export QT_QPA_PLATFORM=offscreen
cd "$VELMORA_BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
