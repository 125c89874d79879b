# What the benchmark scripts share; sourced after `cd` to the project's top.
#   bench_setup BUILD_DIR PACKAGE...   installs what is missing, sets $build,
#                                       $cli and a scratch folder $work that
#                                       goes when the script ends
#   demo_library COLUMNS ROWS [NAME]   writes $work/NAME (default tiles): the
#                                       demo's 8 × 8 tiles repeated into
#                                       COLUMNS × ROWS (columns from 90, rows
#                                       from 140), each copy's corner moved to
#                                       its place on the same 3251 m grid, and
#                                       catalogues it in $work/STBDB.bin (with
#                                       NAME: $work/NAME.bin), then waits for
#                                       it to reach the disk
. scripts/deps.sh

bench_setup() {
  build=$1
  shift
  ensure_packages "$@"
  cli=$build/bin/tessary-cli
  [ -x "$cli" ] || { echo "build first: cmake --preset release && cmake --build --preset release" >&2; exit 2; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

demo_library() {
  local tiles=$work/${3:-tiles} db=$work/STBDB.bin
  [ -z "${3:-}" ] || db=$work/$3.bin
  [ -d "$work/demo" ] || "$cli" demo "$work/demo" >/dev/null
  python3 - "$work/demo" "$tiles" "$1" "$2" <<'PY'
import os, struct, sys
src, dst, columns, rows = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
os.makedirs(dst)
for c in range(90, 90 + columns):
    for r in range(140, 140 + rows):
        data = bytearray(open(f"{src}/M{90 + (c - 90) % 8:03d}{140 + (r - 140) % 8:03d}.stb", "rb").read())
        x, y = struct.unpack_from("<ff", data)
        struct.pack_into("<ff", data, 0, x + 3251 * 8 * ((c - 90) // 8), y - 3251 * 8 * ((r - 140) // 8))
        open(f"{dst}/M{c:03d}{r:03d}.stb", "wb").write(data)
PY
  "$cli" --db "$db" scan "$tiles" >/dev/null
  # While the library just written goes to the disk, creating a file takes a
  # varying fraction of a millisecond, most of a small map's time; let it go
  # first.
  sync
}
