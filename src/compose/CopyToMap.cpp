/*
 * Defines this CopyToMap overload as a stub that returns 0.
 */
#include "tiles/STBFile.h"

int CSTBFile::CopyToMap(uint8_t*, int32_t, int32_t, int32_t, int32_t, float, float) const { return 0; }
