// JPEG through libjpeg-turbo. Its errors end in error_exit, which must not
// return: it jumps back to the call that began the work, whose frame holds
// nothing with a destructor (the codec's own state is plain C).
#include "platform/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace platform {
namespace {

struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr codec) {
  std::longjmp(reinterpret_cast<ErrorJump*>(codec->err)->back, 1);
}
void Silent(j_common_ptr) {}

// The codec's errors come back to the setjmp of errors->back, silently.
jpeg_error_mgr* Jumping(ErrorJump* errors) {
  jpeg_std_error(&errors->manager);
  errors->manager.error_exit = JumpBack;
  errors->manager.output_message = Silent;
  return &errors->manager;
}

// Compresses into a buffer the library allocates (*file, *size); false when
// the codec failed. Nothing here needs unwinding.
bool Compress(const uint8_t* rgb, int32_t width, int32_t height, int quality,
              unsigned char** file, unsigned long* size) {
  jpeg_compress_struct codec;
  ErrorJump errors;
  codec.err = Jumping(&errors);
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&codec);
    return false;
  }
  jpeg_create_compress(&codec);
  jpeg_mem_dest(&codec, file, size);
  codec.image_width = static_cast<JDIMENSION>(width);
  codec.image_height = static_cast<JDIMENSION>(height);
  codec.input_components = 3;
  codec.in_color_space = JCS_RGB;
  jpeg_set_defaults(&codec);
  // Baseline: 8-bit tables, one sequential scan, Huffman codes; the tables
  // fitted to the picture, which a baseline decoder reads as any other.
  jpeg_set_quality(&codec, quality, TRUE);
  codec.optimize_coding = TRUE;
  // Colour at every pixel (4:4:4): a map's thin coloured lines would bleed
  // into their neighbours at half resolution.
  for (int c = 0; c < codec.num_components; ++c) {
    codec.comp_info[c].h_samp_factor = 1;
    codec.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&codec, TRUE);
  const size_t stride = static_cast<size_t>(width) * 3;
  while (codec.next_scanline < codec.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + codec.next_scanline * stride);
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  return true;
}

// Reads the head and then the rows into *rgb, which the caller sized from
// *width and *height by the callback; false when the codec failed.
bool Decompress(const uint8_t* data, size_t size, uint8_t* (*place)(void*, int32_t, int32_t),
                void* context) {
  jpeg_decompress_struct codec;
  ErrorJump errors;
  codec.err = Jumping(&errors);
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&codec);
    return false;
  }
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, data, static_cast<unsigned long>(size));
  jpeg_read_header(&codec, TRUE);
  codec.out_color_space = JCS_RGB;
  jpeg_start_decompress(&codec);
  uint8_t* out = place(context, static_cast<int32_t>(codec.output_width),
                       static_cast<int32_t>(codec.output_height));
  if (out == nullptr) {
    jpeg_destroy_decompress(&codec);
    return false;
  }
  const size_t stride = static_cast<size_t>(codec.output_width) * 3;
  while (codec.output_scanline < codec.output_height) {
    JSAMPROW row = out + codec.output_scanline * stride;
    jpeg_read_scanlines(&codec, &row, 1);
  }
  jpeg_finish_decompress(&codec);
  jpeg_destroy_decompress(&codec);
  return true;
}

struct Decoded {
  std::vector<uint8_t> rgb;
  int32_t width = 0, height = 0;
};

uint8_t* Place(void* context, int32_t width, int32_t height) {
  auto* d = static_cast<Decoded*>(context);
  d->width = width;
  d->height = height;
  d->rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  return d->rgb.data();
}

}  // namespace

bool EncodeJpeg(const uint8_t* rgb, int32_t width, int32_t height, int quality,
                std::vector<uint8_t>* out, Reason* reason) {
  if (width <= 0 || height <= 0 || width > 65500 || height > 65500 || quality < 1 ||
      quality > 100) {
    if (reason) *reason = Reason::kImageCodec;
    return false;
  }
  unsigned char* file = nullptr;
  unsigned long size = 0;
  const bool ok = Compress(rgb, width, height, quality, &file, &size);
  if (ok) out->assign(file, file + size);
  std::free(file);
  if (!ok && reason) *reason = Reason::kImageCodec;
  return ok;
}

bool DecodeJpeg(const uint8_t* data, size_t size, std::vector<uint8_t>* rgb, int32_t* width,
                int32_t* height, Reason* reason) {
  Decoded decoded;
  if (!Decompress(data, size, Place, &decoded)) {
    if (reason) *reason = Reason::kImageCodec;
    return false;
  }
  *rgb = std::move(decoded.rgb);
  *width = decoded.width;
  *height = decoded.height;
  return true;
}

}  // namespace platform
