#!/usr/bin/env bash
# Makes the word index file beside the word dictionary of the program folder
# (kinesiskBIG5kod.wordindex), so the program's first reading step maps it
# instead of reading every word; makes it anew when the word dictionary or
# the character database changed since. Runs after the dictionary step.
# Args: <program-folder> <build-dir>
set -euo pipefail
program_dir="$1"
build_dir="$2"
tool="$build_dir/bin/velmora-wordindex"
if [ ! -x "$tool" ]; then
  echo "40-wordindex: $tool is missing; build the target velmora-wordindex first" >&2
  exit 1
fi
exec "$tool" "$program_dir"
