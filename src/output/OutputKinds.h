// The kinds of file a map is written as, in one table: the extension that
// names each, its sink, the files it writes and its size limit. A new kind
// is one entry there and its sink's factory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compose/Compose.h"
#include "compose/MapSink.h"

struct MapOptions;

// The runaway limits: more than this is written only when asked for
// (--force, or Yes in the dialog).
inline constexpr uint64_t kAskAboveBitmapBytes = uint64_t{1} << 30;  // 1 GiB
inline constexpr uint64_t kAskAboveSheets = 100;

// What a kind's factory is given: the map as composition prepared it.
struct SinkRequest {
  const char* path;
  const MapFrame& frame;
  const MapOptions& options;
};

// What a kind's factory makes. Making a sink writes nothing.
struct SinkPlan {
  std::unique_ptr<MapSink> sink;
  std::vector<std::string> files;  // every file it will write, the path first
  OutputSize size;
  bool trackCut = false;  // a print whose track runs beyond the map (MapReport::trackCut)
};

struct OutputKind {
  std::string_view extension;  // ".bmp": matched in any case
  std::string_view label;      // "bitmap": as the list of kinds names it
  // The sink for the request. Returns 0, *plan untouched, with *reason
  // when the kind refuses the map.
  int (*make)(const SinkRequest& request, SinkPlan* plan, Reason* reason);
};

// Every kind, in the order a list of them names them, the bitmap first.
std::span<const OutputKind> OutputKinds();

// The kind the path's extension names, in any case, or nullptr; a path
// whose name has no extension is a bitmap.
const OutputKind* OutputKindOf(std::string_view path);

// Bytes in GiB as both front ends say a size: "1.04", "1" (two decimals
// at most, rounded up, so that a size over a limit never reads as the
// limit).
std::string Gibibytes(uint64_t bytes);

// ".bmp (bitmap), .pdf (PDF)": for the refusal of any other extension.
std::string OutputKindList();
