// A map as a 4-bit bitmap file (docs/formats/bitmap.md), and its world file
// beside it when asked (docs/formats/worldfile.md).
#pragma once

#include "output/OutputKinds.h"

// The bitmap kind's factory (output/OutputKinds.h). Never refuses: the size
// limits of a bitmap are the canvas's own (MapCanvasSize).
int MakeBitmapSink(const SinkRequest& request, SinkPlan* plan, Reason* reason);

// The length of the bitmap file of the frame: what its size limit measures.
uint64_t BitmapFileBytes(const MapFrame& frame);
