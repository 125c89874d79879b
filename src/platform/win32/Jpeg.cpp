// JPEG through the Windows Imaging Component: its JPEG encoder writes
// baseline files, its quality a fraction 0–1 ("ImageQuality"), given here as
// the 1–100 of the POSIX half over 100.
#include <windows.h>
#include <objidl.h>
#include <wincodec.h>

#include <cstring>

#include "platform/Jpeg.h"

namespace platform {
namespace {

// COM for this thread for the length of one call: the map's images are
// made on the map's writer thread, which nothing else initialises.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    // Each successful CoInitializeEx needs its own CoUninitialize, S_FALSE (the thread already had
    // COM in this model) included. RPC_E_CHANGED_MODE is a failure code that took no reference, so
    // nothing is given back for it.
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  // RPC_E_CHANGED_MODE: the thread already has COM, in the other model.
  bool ok() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT hr_;
};

// Holds one COM reference and releases it when the scope ends, so that the early returns in Encode
// and Decode need no cleanup of their own. Copying is deleted because two holders of one pointer
// would release it twice.
template <typename T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p_) p_->Release();
  }
  // For calls that return an interface through a pointer to pointer. It does not release what is
  // already held, so a holder is to be filled only while it is empty.
  T** put() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// Needs COM on the calling thread, which is why both public functions open a ComScope before they
// get here.
bool Factory(Com<IWICImagingFactory>* factory) {
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(factory->put())));
}

// The bytes a memory stream holds.
bool StreamBytes(IStream* stream, std::vector<uint8_t>* out) {
  // The handle still belongs to the stream, so it is locked and unlocked here but not freed.
  HGLOBAL global = nullptr;
  if (FAILED(GetHGlobalFromStream(stream, &global))) return false;
  // The size comes from the stream and not from the memory block, since the block may be larger
  // than what was written to it.
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
  const auto size = static_cast<size_t>(stat.cbSize.QuadPart);
  const void* p = GlobalLock(global);
  if (p == nullptr) return false;
  const auto* bytes = static_cast<const uint8_t*>(p);
  out->assign(bytes, bytes + size);
  GlobalUnlock(global);
  return true;
}

// Sets up stream, encoder, frame and options in that order, each made from the one before, then
// writes the rows from the top. The caller has checked the ranges of width, height and quality, on
// which the casts below rely.
bool Encode(const uint8_t* rgb, int32_t width, int32_t height, int quality,
            std::vector<uint8_t>* out) {
  Com<IWICImagingFactory> factory;
  Com<IStream> stream;
  Com<IWICBitmapEncoder> encoder;
  Com<IWICBitmapFrameEncode> frame;
  Com<IPropertyBag2> options;
  // The TRUE makes the stream free its memory at its last release, so StreamBytes must copy the
  // bytes out while the stream is still held.
  if (!Factory(&factory) || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.put(), options.put()))) {
    return false;
  }
  // The order matters: quality stands first so that the second Write below, with a count of 1,
  // passes it alone when the pair is refused.
  PROPBAG2 names[2] = {};
  names[0].pstrName = const_cast<LPOLESTR>(L"ImageQuality");
  names[1].pstrName = const_cast<LPOLESTR>(L"JpegYCrCbSubsampling");
  VARIANT values[2];
  VariantInit(&values[0]);
  VariantInit(&values[1]);
  values[0].vt = VT_R4;
  // A quality of 85 becomes 0.85.
  values[0].fltVal = static_cast<float>(quality) / 100.0f;
  // Colour at every pixel (4:4:4), where the codec knows the option
  // (Windows 8 on); else its default.
  values[1].vt = VT_UI1;
  values[1].bVal = 3;  // WICJpegYCrCbSubsampling444
  if (FAILED(options->Write(2, names, values)) && FAILED(options->Write(1, names, values))) {
    return false;
  }
  if (FAILED(frame->Initialize(options.get())) ||
      FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
    return false;
  }
  // SetPixelFormat may put the nearest format the codec supports in place of the one asked for and
  // still succeed, so the result is compared. Rows laid out for another format would come out
  // wrong.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format)) ||
      !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
    return false;
  }
  // The codec takes blue, green, red: a row at a time, turned.
  const size_t stride = static_cast<size_t>(width) * 3;
  // One buffer serves every row. Rows are packed without padding: at the widest image let through,
  // 65500 pixels, the stride is 196500 bytes.
  std::vector<uint8_t> row(stride);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = rgb + static_cast<size_t>(y) * stride;
    // Steps a pixel at a time: a row of two pixels takes its input bytes in the order 2, 1, 0, 5,
    // 4, 3.
    for (size_t x = 0; x < stride; x += 3) {
      row[x] = in[x + 2];
      row[x + 1] = in[x + 1];
      row[x + 2] = in[x];
    }
    if (FAILED(frame->WritePixels(1, static_cast<UINT>(stride), static_cast<UINT>(stride),
                                  row.data()))) {
      return false;
    }
  }
  // The frame must be committed before the encoder, and both before the stream is read, or the
  // file in it would be incomplete.
  return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit()) &&
         StreamBytes(stream.get(), out);
}

// Takes the first frame, whatever its pixel format, through a converter to 24-bit blue, green,
// red. The three results are set only after the pixels are complete, so a failure leaves them as
// they were.
bool Decode(const uint8_t* data, size_t size, std::vector<uint8_t>* rgb, int32_t* width,
            int32_t* height) {
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  Com<IWICFormatConverter> converter;
  // The stream reads the caller's bytes in place, so data must stay valid until CopyPixels is
  // done. The cast of size relies on DecodeJpeg having refused anything above 32 bits.
  if (!Factory(&factory) || FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                              WICDecodeMetadataCacheOnDemand, decoder.put())) ||
      FAILED(decoder->GetFrame(0, frame.put())) ||
      FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat24bppBGR,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  UINT w = 0, h = 0;
  if (FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0 || w > 65535 || h > 65535) {
    return false;
  }
  const size_t stride = static_cast<size_t>(w) * 3;
  std::vector<uint8_t> pixels(stride * h);
  if (FAILED(converter->CopyPixels(nullptr, static_cast<UINT>(stride),
                                   static_cast<UINT>(pixels.size()), pixels.data()))) {
    return false;
  }
  // Exchanges the first and third byte of each pixel, which turns the converter's order into red,
  // green, blue.
  for (size_t i = 0; i < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
  *rgb = std::move(pixels);
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

}  // namespace

// On failure out keeps its old content, because the file is built apart and moved in at the end;
// reason may be null.
bool EncodeJpeg(const uint8_t* rgb, int32_t width, int32_t height, int quality,
                std::vector<uint8_t>* out, Reason* reason) {
  // Declared out here so that COM outlasts the interface pointers, which are locals of Encode and
  // gone when it returns.
  ComScope com;
  std::vector<uint8_t> file;
  if (width <= 0 || height <= 0 || width > 65500 || height > 65500 || quality < 1 ||
      quality > 100 || !com.ok() || !Encode(rgb, width, height, quality, &file)) {
    if (reason) *reason = Reason::kImageCodec;
    return false;
  }
  *out = std::move(file);
  return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, std::vector<uint8_t>* rgb, int32_t* width,
                int32_t* height, Reason* reason) {
  ComScope com;
  // Tested from left to right: without COM, or with a size that does not fit a DWORD, the decoder
  // is not started.
  if (!com.ok() || size > 0xFFFFFFFFu || !Decode(data, size, rgb, width, height)) {
    if (reason) *reason = Reason::kImageCodec;
    return false;
  }
  return true;
}

}  // namespace platform
