// A raw deflate writer of our own for a map's pixel rows, the image streams
// of a print (docs/formats/pdf.md). zlib's fastest level searches for
// repeats it need not look for here: a map's rows are long runs of one byte
// and are often the row above again, so the only matches tried are at
// distance 1 (a run) and at the row's length (the row above). Blocks use
// Huffman codes made for their own symbols, as zlib's do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace print {

class RowDeflater {
 public:
  RowDeflater();

  // Appends to *out the count rows, stride bytes apart and bytes long each,
  // deflated as one piece of a raw deflate stream: from an empty window, in
  // blocks none of which is final, ended on a byte by an empty stored block.
  // Pieces one after another, and a final block after them, are a whole
  // stream of all their rows. *adler, the Adler-32 of what came before
  // (1 for nothing), takes in the rows too: each row is summed as it is
  // deflated, while it is in the cache.
  void Deflate(const uint8_t* rows, int32_t count, size_t stride, size_t bytes,
               std::vector<uint8_t>* out, uint32_t* adler);

  // The sizes of deflate's two alphabets: literals, the end of a block and
  // lengths; distances.
  static constexpr int kLitLenCodes = 286, kDistCodes = 30;

 private:
  // Writes the first symbolCount of symbols_ as one block, if there are
  // any, and clears the frequencies for the next.
  void EndBlock(size_t symbolCount);
  // Those, the bits in hand and then an empty stored block, which ends on
  // a byte.
  void EndPiece(size_t symbolCount);

  std::vector<uint8_t>* out_ = nullptr;
  uint64_t bits_ = 0;  // not yet written, the first in the lowest bit
  int bitCount_ = 0;   // below 8 between blocks
  // A block's symbols (coded as RowDeflater.cpp says) and their codes'
  // frequencies.
  std::vector<uint32_t> symbols_;
  uint32_t litLenFreq_[kLitLenCodes];
  uint32_t distFreq_[kDistCodes];
};

}  // namespace print
