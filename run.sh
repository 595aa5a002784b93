#!/usr/bin/env bash
# Installs what is missing, builds, prepares the program folder and starts Velmora.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
velmora_setup
exec "$VELMORA_BUILD/bin/velmora"
