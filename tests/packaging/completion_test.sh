#!/usr/bin/env bash
# Completes tessary-cli command lines as bash does on Tab, with the real
# bash-completion helpers, and compares the offers with what each position
# takes.
#   completion_test.sh COMPLETION_FILE
set -u
. /usr/share/bash-completion/bash_completion
. "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir tiles && touch M001001.stb map.bmp sheet.pdf notes.txt walk.gpx

failed=0
# expect "COMMAND LINE" OFFER... : the offers for the last word of the line
# (empty when the line ends in a blank), in any order.
expect() {
  local line=$1
  shift
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _tessary_cli tessary-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got want
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  want=$(printf '%s\n' "$@" | sort | xargs)
  if [[ $got != "$want" ]]; then
    echo "FAIL '$line': offered [$got], expected [$want]"
    failed=1
  fi
}

expect "tessary-cli " scan list forget info dump map view convert declination demo autoname help
expect "tessary-cli --" --db --help --version
expect "tessary-cli -" --db -h --help --version
expect "tessary-cli a" autoname
expect "tessary-cli c" convert
expect "tessary-cli view 304000 2786000 n" native
expect "tessary-cli view 304000 2786000 native 1280x800 --" --quiet
expect "tessary-cli --db x.bin l" list
expect "tessary-cli --db " M001001.stb map.bmp notes.txt sheet.pdf tiles walk.gpx
expect "tessary-cli help " scan list forget info dump map view convert declination demo autoname help
expect "tessary-cli list --" --no-header
expect "tessary-cli map 304000 2786000 2 2 --" --metres --world-file --calibration --force --quiet \
  --corner --centre --gpx --margin --datum --zone --scale --paper --orientation --grid --title \
  --magnetic-lines
expect "tessary-cli map --gpx " tiles walk.gpx
expect "tessary-cli map --gpx walk.gpx " map.bmp sheet.pdf tiles
expect "tessary-cli map --datum " twd97 twd67
expect "tessary-cli map --corner 25,121 --datum twd97 2 2 " map.bmp sheet.pdf tiles
expect "tessary-cli map --corner 25,121 2 " ""
expect "tessary-cli convert --" --from --to --zone
expect "tessary-cli convert --to " wgs84 twd97 twd67
expect "tessary-cli convert --zone 1" 121 119
expect "tessary-cli declination --" --date --height --datum --zone
expect "tessary-cli declination --date " ""
expect "tessary-cli declination --datum " twd97 twd67
expect "tessary-cli map 304000 2786000 2 2 " map.bmp sheet.pdf tiles
expect "tessary-cli map --scale 25000 304000 2786000 2 2 " map.bmp sheet.pdf tiles
expect "tessary-cli map 304000 2786000 2 2 s.pdf --paper " a4 a3 letter
expect "tessary-cli map 304000 2786000 2 2 s.pdf --orientation l" landscape
expect "tessary-cli map 304000 2786000 2 2 s.pdf --grid k" km km,other
expect "tessary-cli map 304000 " ""
expect "tessary-cli info " M001001.stb tiles
expect "tessary-cli dump " M001001.stb tiles
expect "tessary-cli dump M001001.stb " tiles
expect "tessary-cli d" declination demo dump
expect "tessary-cli scan " tiles
expect "tessary-cli demo t" tiles
expect "tessary-cli forget " tiles

if ((failed)); then exit 1; fi
echo "completion: all offers as expected"
