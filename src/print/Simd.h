// Whether the print's byte loops use SSE2, which every x86-64 processor
// has: TESSARY_SSE2 is 1 when they do. Each such loop keeps a portable form
// beside, which other processors take and a build with TESSARY_NO_SIMD
// defined tests (print_portable_tests in tests/CMakeLists.txt).
#pragma once

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(TESSARY_NO_SIMD)
#define TESSARY_SSE2 1
#include <emmintrin.h>
#else
#define TESSARY_SSE2 0
#endif
