/*
 * Wraps GDI+ images and builds a PNG picture graphic on top of them. A TdxGPImage is created
 * through the class that CurrentGPImageClass answers, and is filled from a pixel buffer it keeps
 * alive for GDI+, from a bitmap read top-down, or from a stream that is either loaded as a BMP or
 * decoded by GDI+. TdxPNGImage holds either a decoded image or checked PNG bytes with their header
 * size. Image() decodes those bytes on first use and turns a failure into an empty picture with a
 * stored message and a Changed call. Unit start picks TdxGPImage only when GDI+ is available and
 * registers the PNG format; unit end undoes both.
 */
#include "ui/core/GdiPlusClasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/core/StreamAdapter.h"
#include "platform/core/Streams.h"
#include "ui/core/PngData.h"

// A negative biHeight makes GetDIBits write rows top-down, so index 0 is the top-left pixel. When
// GetDIBits does not return every row, a pf32bit bitmap is copied row by row from its scan lines.
void ReadBitmapBitsTopDown(TBitmap& bitmap, TdxRGBColorsData& pixels) {
    int width = bitmap.Width(), height = bitmap.Height();
    // The pixels are zero-filled first, with the product taken in size_t: a 3x2 bitmap gets 6
    // zeroed RGBQUADs, and a zero width or height leaves the vector empty and returns at once.
    pixels.assign(static_cast<size_t>(width) * height, RGBQUAD{});
    if (pixels.empty()) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap.Dormant(); // GDI reads a bitmap that no DC holds
    HDC screen = GetDC(nullptr);
    int got = GetDIBits(screen, bitmap.Handle(), 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Success means GetDIBits copied exactly height rows.
    if (got == height) return;
    if (bitmap.PixelFormat() == pf32bit)
        for (int row = 0; row < height; ++row)
            std::memcpy(&pixels[static_cast<size_t>(row) * width], bitmap.ScanLine(row),
                        width * sizeof(RGBQUAD));
}

// ---------------------------------------------------------------------------------------------
TdxGPImage::~TdxGPImage() {
    // The GDI+ image is disposed in the body, before member destruction releases bits_, the buffer
    // it may draw from.
    if (handle_) dxGpApi.GdipDisposeImage(handle_);
}

// Creating through imageClass yields a TdxGPNullImage when that is the current class, and its
// InitFromBits override then makes no GDI+ handle.
std::unique_ptr<TdxGPImage> TdxGPImage::CreateFromBits(TdxGPImageClass imageClass, int width, int height,
                                                       TdxRGBColors bits, bool hasAlpha) {
    auto image = imageClass->Create<TdxGPImage>();
    image->InitFromBits(width, height, std::move(bits), hasAlpha);
    return image;
}

std::unique_ptr<TdxGPImage> TdxGPImage::CreateFromBitmap(TdxGPImageClass imageClass, TBitmap& bitmap) {
    auto image = imageClass->Create<TdxGPImage>();
    image->InitFromBitmap(bitmap);
    return image;
}

std::unique_ptr<TdxGPImage> TdxGPImage::CreateFromStream(TdxGPImageClass imageClass, TStream* stream) {
    auto image = imageClass->Create<TdxGPImage>();
    image->InitFromStream(stream);
    return image;
}

// Reuses the given buffer or makes one, then resizes it to width x height with negatives counted
// as 0; the resize acts on the shared vector itself. Without alpha, every alpha byte becomes 255,
// so each pixel is opaque.
void TdxGPImage::InitFromBits(int width, int height, TdxRGBColors bits, bool hasAlpha) {
    bits_ = bits ? std::move(bits) : std::make_shared<TdxRGBColorsData>();
    bits_->resize(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    if (!hasAlpha)
        for (RGBQUAD& pixel : *bits_)
            pixel.rgbReserved = 255;
    // A zero or negative side leaves handle_ null, so the image reports 0 x 0. Otherwise GDI+
    // draws straight from bits_ with a stride of width*4 (40 bytes for width 10).
    if (width <= 0 || height <= 0) return;
    CheckGdiPlusStatus(dxGpApi.GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                                         reinterpret_cast<BYTE*>(bits_->data()), &handle_));
}

// Only pf32bit bitmaps keep their alpha bytes; pixels from any other format are marked opaque.
void TdxGPImage::InitFromBitmap(TBitmap& bitmap) {
    EnsurePngEncoderClsid();
    auto pixels = std::make_shared<TdxRGBColorsData>();
    ReadBitmapBitsTopDown(bitmap, *pixels);
    InitFromBits(bitmap.Width(), bitmap.Height(), pixels, bitmap.PixelFormat() == pf32bit);
}

// Peeks 14 bytes and seeks back by as many as were read, so loading starts at the original
// position. Data starting with 'B','M' goes through TBitmap; anything else goes to the GDI+
// decoder.
void TdxGPImage::InitFromStream(TStream* stream) {
    if (!IsGdiPlusAvailable()) return;
    // What remains from the position is the picture; other data may stand before it.
    int64_t remaining = stream->Size() - stream->Position();
    if (remaining < 14) return;
    char head[14];
    int got = stream->Read(head, sizeof(head));
    stream->Seek(-got, soCurrent);
    if (got == 14 && head[0] == 'B' && head[1] == 'M') {
        TBitmap bitmap;
        bitmap.LoadFromStream(stream);
        InitFromBitmap(bitmap);
    } else {
        LoadFromStream(stream);
    }
}

// Copies the remaining bytes into moveable global memory and wraps it with CreateStreamOnHGlobal.
// FALSE keeps the block owned here, so it is freed here on both paths. A short read raises
// EReadError. The old handle is replaced only after a successful decode, so a failure keeps the
// previous image.
void TdxGPImage::LoadFromStream(TStream* stream) {
    int64_t remaining = std::max<int64_t>(stream->Size() - stream->Position(), 0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(remaining));
    if (!block) throw EOutOfMemory("Out of memory");
    IStream* comStream = nullptr;
    try {
        void* memory = GlobalLock(block);
        int got = stream->Read(memory, static_cast<int>(remaining));
        GlobalUnlock(block);
        if (got < remaining) throw EReadError("Stream read error");
        // A failing CreateStreamOnHGlobal is passed to CheckGdiPlusStatus as the non-Ok status 1.
        CheckGdiPlusStatus(CreateStreamOnHGlobal(block, FALSE, &comStream) == S_OK ? GpOk : 1);
        GpImage* decoded = nullptr;
        CheckGdiPlusStatus(dxGpApi.GdipCreateBitmapFromStream(comStream, &decoded));
        if (handle_) dxGpApi.GdipDisposeImage(handle_);
        handle_ = decoded;
    } catch (...) {
        if (comStream) comStream->Release();
        GlobalFree(block);
        throw;
    }
    comStream->Release();
    GlobalFree(block);
}

// With pixels, the clone is built over the same shared buffer with hasAlpha true, so the stored
// alpha bytes stay as they are; its size comes from Dimensions. Without pixels, GDI+ copies the
// handle, and an empty source yields an empty clone.
std::unique_ptr<TdxGPImage> TdxGPImage::Clone() const {
    if (bits_ && !bits_->empty()) {
        float width = 0, height = 0;
        Dimensions(width, height);
        return CreateFromBits(CurrentGPImageClass(), static_cast<int>(width), static_cast<int>(height), bits_,
                              true);
    }
    auto clone = CurrentGPImageClass()->Create<TdxGPImage>();
    if (handle_) CheckGdiPlusStatus(dxGpApi.GdipCloneImage(handle_, &clone->handle_));
    return clone;
}

// The adapter lives by its reference count: AddRef here, Release after saving. The status is
// checked only after Release, so a failed save does not skip the release. An empty image writes
// nothing.
void TdxGPImage::SaveToStream(TStream* stream) const {
    if (!handle_) return;
    IStream* adapter = new TStreamAdapter(stream);
    adapter->AddRef();
    GpStatus status = dxGpApi.GdipSaveImageToStream(handle_, adapter, &PngEncoderClsid(), nullptr);
    adapter->Release();
    CheckGdiPlusStatus(status);
}

// Zeroed first, so an image without a handle reports 0 x 0.
void TdxGPImage::Dimensions(float& width, float& height) const {
    width = height = 0;
    if (handle_) CheckGdiPlusStatus(dxGpApi.GdipGetImageDimension(handle_, &width, &height));
}

int TdxGPImage::Width() const {
    float width, height;
    Dimensions(width, height);
    return static_cast<int>(width);
}

int TdxGPImage::Height() const {
    float width, height;
    Dimensions(width, height);
    return static_cast<int>(height);
}

// Reads nothing: without GDI+ a decoded stream leaves the image empty.
void TdxGPNullImage::LoadFromStream(TStream*) {}

// Handles the buffer as the base class does, but creates no GDI+ bitmap, so Handle() stays null.
void TdxGPNullImage::InitFromBits(int width, int height, TdxRGBColors bits, bool hasAlpha) {
    bits_ = bits ? std::move(bits) : std::make_shared<TdxRGBColorsData>();
    bits_->resize(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    if (!hasAlpha)
        for (RGBQUAD& pixel : *bits_)
            pixel.rgbReserved = 255;
}

namespace {
TdxGPImageClass currentGPImageClass = nullptr;
}

// Before unit start and after unit end, the null class is answered.
TdxGPImageClass CurrentGPImageClass() {
    return currentGPImageClass ? currentGPImageClass : TdxGPNullImage::StaticClass();
}

// ---------------------------------------------------------------------------------------------
TdxPNGImage::~TdxPNGImage() = default;

// Any new content drops pending bytes and the decode error. Changed then also clears the alpha
// cache.
void TdxPNGImage::SetImage(std::unique_ptr<TdxGPImage> image) {
    image_ = std::move(image);
    DropPending();
    decodeError_.reset();
    Changed(this);
}

TdxGPImage* TdxPNGImage::Image() const {
    if (pendingSize_ != 0) DecodePending();
    return image_.get();
}

// Success drops the bytes without Changed, since the size was already answered from the header. On
// any exception the image is reset, the bytes are dropped, the message is stored, and Changed is
// called through a const_cast; nothing propagates to the caller.
void TdxPNGImage::DecodePending() const {
    AnsiString error;
    try {
        // Decoded as the stream read would have decoded it; the bytes go once the image stands.
        TMemoryStream stream;
        stream.WriteBuffer(pendingData_, static_cast<int>(pendingSize_));
        stream.SetPosition(0);
        image_ = TdxGPImage::CreateFromStream(CurrentGPImageClass(), &stream);
        DropPending();
        return;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    // The picture answered its header's size until now: the change lets its users lay out again.
    image_.reset();
    DropPending();
    // An empty message becomes "unknown error", so DecodeError is never empty after a failure.
    decodeError_ = std::make_unique<const AnsiString>(error.empty() ? AnsiString("unknown error") : error);
    auto* self = const_cast<TdxPNGImage*>(this);
    self->Changed(self);
}

namespace {
// Whether a stream read of size bytes would decode with GDI+: other data and other states keep
// the road of a decode at once.
bool DecodesLate(int64_t size) {
    // True only with the real GDI+ class current, GDI+ available, and at least 14 but at most
    // INT32_MAX bytes. A 10-byte stream, for example, is decoded at once.
    return CurrentGPImageClass() == TdxGPImage::StaticClass() && IsGdiPlusAvailable() && size >= 14 &&
           size <= INT32_MAX;
}
} // namespace

// The check runs before any member changes, so the current content is replaced only once it
// returns. Its header width and height then answer size queries while the bytes wait.
void TdxPNGImage::KeepPending(const uint8_t* data, size_t size, std::shared_ptr<const void> owner) {
    TdxPngHeader header = CheckPngData(data, size);
    image_.reset();
    decodeError_.reset();
    pendingOwner_ = std::move(owner);
    pendingData_ = data;
    pendingSize_ = size;
    pendingWidth_ = header.Width;
    pendingHeight_ = header.Height;
    Changed(this);
}

// Declared const so the const decode path can call it; releasing the owner frees a copied buffer
// or the hold on kept memory.
void TdxPNGImage::DropPending() const {
    pendingOwner_.reset();
    pendingData_ = nullptr;
    pendingSize_ = 0;
}

// Only after the 8-byte signature peek (seeked back) are all remaining bytes copied into a shared
// vector, which also serves as their owner.
bool TdxPNGImage::KeepPngData(TStream* stream) {
    int64_t remaining = stream->Size() - stream->Position();
    if (!DecodesLate(remaining)) return false;
    uint8_t signature[8];
    int got = stream->Read(signature, sizeof(signature));
    stream->Seek(-got, soCurrent);
    if (!HasPngSignature(signature, static_cast<size_t>(got))) return false;
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(remaining));
    if (stream->Read(bytes->data(), static_cast<int>(remaining)) < remaining)
        throw EReadError("Stream read error");
    KeepPending(bytes->data(), bytes->size(), bytes);
    return true;
}

bool TdxPNGImage::KeepsPngMemory(const uint8_t* data, size_t size) {
    return size <= INT32_MAX && DecodesLate(static_cast<int64_t>(size)) && HasPngSignature(data, size);
}

// A null keeper is refused, since nothing would keep the bytes readable.
bool TdxPNGImage::KeepPngMemory(const uint8_t* data, size_t size, std::shared_ptr<const void> keeper) {
    if (!keeper || !KeepsPngMemory(data, size)) return false;
    KeepPending(data, size, std::move(keeper));
    return true;
}

// A PNG source is read through Image(), which decodes it first if it is still pending, and is then
// cloned; assigning to itself does nothing.
void TdxPNGImage::Assign(TPersistent* source) {
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        LoadFromBitmap(*bitmap);
    } else if (auto* png = dynamic_cast<TdxPNGImage*>(source)) {
        if (png == this) return;
        // A picture without an image empties the target.
        SetImage(png->Image() ? png->Image()->Clone() : nullptr);
    } else {
        TGraphic::Assign(source);
    }
}

// A bitmap target receives a pf32bit copy from MakeBitmap; the temporary is freed when this branch
// ends.
void TdxPNGImage::AssignTo(TPersistent* dest) {
    if (auto* png = dynamic_cast<TdxPNGImage*>(dest)) {
        png->Assign(this);
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
        std::unique_ptr<TBitmap> made = MakeBitmap();
        bitmap->Assign(*made);
    } else {
        TGraphic::AssignTo(dest);
    }
}

void TdxPNGImage::Changed(TObject* sender) {
    // The alpha answer is cleared on every change, before the listeners run.
    alphaUsedKnown_ = false;
    TGraphic::Changed(sender);
}

void TdxPNGImage::Draw(TCanvas& canvas, const TRect& rect) {
    PaintOnDC(canvas.Handle(), rect);
}

// An undecoded picture answers from its header: the same size GDI+ reports once decoded.
int TdxPNGImage::Width() const {
    if (pendingSize_ != 0) return pendingWidth_;
    return image_ ? image_->Width() : 0;
}

int TdxPNGImage::Height() const {
    if (pendingSize_ != 0) return pendingHeight_;
    return image_ ? image_->Height() : 0;
}

// Uses the header size while bytes are pending, so checking emptiness never decodes.
bool TdxPNGImage::Empty() const {
    return Width() < 1 || Height() < 1;
}

// A non-empty stream first tries to keep its PNG bytes; other data is decoded at once, and an
// empty stream clears the picture.
void TdxPNGImage::LoadFromStream(TStream* stream) {
    if (stream->Size() != 0 && KeepPngData(stream)) return;
    if (stream->Size() != 0)
        SetImage(TdxGPImage::CreateFromStream(CurrentGPImageClass(), stream));
    else
        SetImage(nullptr);
}

// The encoding goes to memory first and is copied as a whole afterwards, so a failed encode writes
// nothing to the target. A picture whose decode failed saves nothing.
void TdxPNGImage::SaveToStream(TStream* stream) {
    TdxGPImage* image = Image();
    if (!image) return;
    TMemoryStream encoded;
    image->SaveToStream(&encoded);
    encoded.SaveToStream(stream);
}

void TdxPNGImage::LoadFromBitmap(TBitmap& bitmap) {
    IsGdiPlusAvailable();
    SetImage(TdxGPImage::CreateFromBitmap(CurrentGPImageClass(), bitmap));
}

// GDI+ renders the image over background 0 into a new HBITMAP. The format is set again after
// SetHandle, which replaces the bitmap. A picture with no handle yields an empty pf32bit bitmap.
std::unique_ptr<TBitmap> TdxPNGImage::MakeBitmap() {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    if (TdxGPImage* image = Image(); image && image->Handle()) {
        HBITMAP handle = nullptr;
        CheckGdiPlusStatus(dxGpApi.GdipCreateHBITMAPFromBitmap(image->Handle(), &handle, 0));
        bitmap->SetHandle(handle);
        bitmap->SetPixelFormat(pf32bit);
    }
    return bitmap;
}

// Scans the top-down pixels of MakeBitmap and stops at the first alpha byte other than 255. An
// empty picture has no pixels and answers false.
bool TdxPNGImage::UsesAlpha() {
    if (!alphaUsedKnown_) {
        std::unique_ptr<TBitmap> bitmap = MakeBitmap();
        TdxRGBColorsData pixels;
        ReadBitmapBitsTopDown(*bitmap, pixels);
        alphaUsedCache_ = false;
        for (const RGBQUAD& pixel : pixels)
            if (pixel.rgbReserved != 255) {
                alphaUsedCache_ = true;
                break;
            }
        alphaUsedKnown_ = true;
    }
    return alphaUsedCache_;
}

// Sizes may come from headers. Two equally sized empty pictures compare equal without decoding;
// otherwise both are rendered and compared byte for byte, alpha included.
bool TdxPNGImage::SamePixels(TdxPNGImage& other) {
    if (Width() != other.Width() || Height() != other.Height()) return false;
    if (Empty() || other.Empty()) return true;
    std::unique_ptr<TBitmap> mine = MakeBitmap(), theirs = other.MakeBitmap();
    TdxRGBColorsData a, b;
    ReadBitmapBitsTopDown(*mine, a);
    ReadBitmapBitsTopDown(*theirs, b);
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(RGBQUAD)) == 0;
}

void TdxPNGImage::PaintOnDC(HDC dc, const TRect& destRect) {
    PaintPartOnDC(dc, destRect, Rect(0, 0, Width(), Height()));
}

// The Graphics object is deleted on both the normal and the exception path.
void TdxPNGImage::PaintPartOnDC(HDC dc, const TRect& destRect, const TRect& srcRect) {
    if (!Image()) return;
    GpGraphics* graphics = nullptr;
    CheckGdiPlusStatus(dxGpApi.GdipCreateFromHDC(dc, &graphics));
    try {
        PaintPartOnGraphics(graphics, destRect, srcRect);
    } catch (...) {
        dxGpApi.GdipDeleteGraphics(graphics);
        throw;
    }
    dxGpApi.GdipDeleteGraphics(graphics);
}

void TdxPNGImage::DrawToGraphics(GpGraphics* graphics, const TRect& destRect, const TRect& srcRect) {
    if (Image()) PaintPartOnGraphics(graphics, destRect, srcRect);
}

void TdxPNGImage::PaintPartOnGraphics(GpGraphics* graphics, const TRect& destRect, const TRect& srcRect) {
    TdxGPImage* image = Image();
    if (!image) return;
    float srcW = static_cast<float>(srcRect.right - srcRect.left);
    float srcH = static_cast<float>(srcRect.bottom - srcRect.top);
    float dstW = static_cast<float>(destRect.right - destRect.left);
    float dstH = static_cast<float>(destRect.bottom - destRect.top);
    // A source or destination under one pixel wide or high draws nothing.
    if (srcW < 1 || srcH < 1 || dstW < 1 || dstH < 1) return;
    // A stretched part takes one source pixel less, so the edge does not blend with what lies beyond.
    if (dstW > srcW && srcW > 1) srcW -= 1;
    // The same applies to height: a 16-row source drawn 32 high samples 15 rows, while a 1-row
    // source, or one drawn at the same or a smaller size, keeps its full height.
    if (dstH > srcH && srcH > 1) srcH -= 1;
    CheckGdiPlusStatus(dxGpApi.GdipDrawImageRectRect(
        graphics, image->Handle(), static_cast<float>(destRect.left), static_cast<float>(destRect.top), dstW,
        dstH, static_cast<float>(srcRect.left), static_cast<float>(srcRect.top), srcW, srcH, UnitPixel,
        nullptr, nullptr, nullptr));
}

// ---------------------------------------------------------------------------------------------
namespace {
// Starts with the null class, so without GDI+ images hold pixels only and the PNG format is never
// registered.
void PngUnitInitialize() {
    currentGPImageClass = TdxGPNullImage::StaticClass();
    if (IsGdiPlusAvailable()) {
        EnsurePngEncoderClsid();
        currentGPImageClass = TdxGPImage::StaticClass();
        RegisterClass(TdxPNGImage::StaticClass());
        TPicture::RegisterFileFormat("PNG", "PNG graphics from Korvanta", TdxPNGImage::StaticClass());
    }
}

// Unregisters the format and the class, then resets the class so CurrentGPImageClass answers the
// null class again.
void PngUnitFinalize() {
    TPicture::UnregisterGraphicClass(TdxPNGImage::StaticClass());
    UnRegisterClass(TdxPNGImage::StaticClass());
    currentGPImageClass = nullptr;
}
} // namespace

void GdiPlusClassesInitialize() {
    // The pair runs through the units loader; GdiPlusClassesFinalize removes it again by its
    // finalize function.
    GetUnitsLoader()->RegisterUnit(PngUnitInitialize, PngUnitFinalize);
}

void GdiPlusClassesFinalize() {
    GetUnitsLoader()->UnregisterUnit(PngUnitFinalize);
}
