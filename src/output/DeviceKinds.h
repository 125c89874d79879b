// The map writer's kinds for other programs and devices (output/OutputKinds.h):
// PNG, the Garmin custom map, and the georeference files beside a bitmap or
// PNG. Each factory writes nothing; the sink does, when the map is composed.
#pragma once

#include "output/OutputKinds.h"

// A PNG (export/PngSink.h), with its world file (".pgw") when asked, and
// the files of GeoreferenceFiles.
int MakePngSink(const SinkRequest& request, SinkPlan* plan, Reason* reason);
// A Garmin custom map (export/KmzSink.h): needs the library's datum
// (kMapNeedsDatum); its size is its count of images, written without asking
// up to kKmzImagesLimit.
int MakeKmzSink(const SinkRequest& request, SinkPlan* plan, Reason* reason);
// The bitmap (output/BitmapSink.h) with the files of GeoreferenceFiles.
int MakeGeoreferencedBitmapSink(const SinkRequest& request, SinkPlan* plan, Reason* reason);
