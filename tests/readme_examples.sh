#!/usr/bin/env bash
# Runs the README's command-line examples as a newcomer does: in order, as
# written, from the top of a checkout that scripts/run has prepared (the
# demo library in demo/, catalogued into the portable copy's STBDB.bin
# beside the programs in build/release/bin). Every command must succeed.
#   readme_examples.sh README.md TESSARY_CLI WORKDIR
set -euo pipefail
readme=$(realpath "$1")
cli=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work/build/release/bin"
cd "$work"
# A copy, not a link: the catalogue of a portable copy lies beside the
# program itself, and must be this one's own.
cp "$cli" build/release/bin/tessary-cli
cp "$(dirname "$cli")/portable.txt" build/release/bin/
# What scripts/run leaves behind on its first run.
build/release/bin/tessary-cli demo "$PWD/demo/" >/dev/null
build/release/bin/tessary-cli scan "$PWD/demo/" >/dev/null

# The fenced blocks from "## The command line" to "## Building by hand".
awk '/^## The command line/ { on = 1 } /^## Building by hand/ { on = 0 }
     on && /^```/ { inside = !inside; next }
     on && inside { print }' "$readme" >examples.sh
[ -s examples.sh ] || { echo "no examples found in $readme" >&2; exit 1; }
# The datum stays the examples' own.
unset TESSARY_DATUM
# Each command is echoed before it runs, so that a failure names it.
if ! bash -euo pipefail -x examples.sh >examples.out 2>examples.err; then
  echo "an example failed; the last ones run:" >&2
  grep '^+' examples.err | tail -3 >&2
  tail -5 examples.err >&2
  exit 1
fi
echo "$(grep -c '^+ tessary-cli' examples.err) examples ran"
