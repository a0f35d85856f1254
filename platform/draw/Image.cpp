/*
 * Keeps an Image's pixels as a list of frames in premultiplied 32-bit ARGB, with a delay per frame
 * and an active index that the pixel calls use. A still PNG read from a file is deferred: its
 * encoded bytes and header size are kept, and it is decoded on first use through Impl::Current.
 * That decode happens either right there or by collecting one that DecodeSoon started on a thread.
 * Deferred images are listed in a shared registry, so ReleaseDecodedImages can drop their pixels
 * to be decoded again later, unless writing has pinned them. Loading, copying, pixel access and
 * PNG or BMP saving sit on top of this.
 */
#include "platform/draw/Image.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/draw/ImageImpl.h"
#include "platform/draw/QtAccess.h"

namespace platform::draw {
namespace {

// Returned by reference when an image has no frames, so Current always has a QImage to hand back.
QImage& NullImage() {
    static QImage null;
    return null;
}

QString ToQString(const std::wstring& s) { return QString::fromStdWString(s); }

// Every image whose pixels come from encoded bytes on first use.
struct DeferredImages {
    std::mutex lock;
    // Keyed by Impl address; an entry lives from Defer until that Impl's destructor.
    std::set<Image::Impl*> images;
};

DeferredImages& Deferred() {
    static DeferredImages* all = new DeferredImages;  // outlives images freed at exit
    return *all;
}

// Decoded pictures are converted to premultiplied ARGB32, the format every pixel routine here
// assumes; a failed decode stays null for the caller to handle.
QImage DecodeStill(const QByteArray& bytes) {
    QImage frame = QImage::fromData(bytes);
    if (frame.isNull()) return frame;
    return frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Frames are read until the reader fails or the format has no more frames; each is converted and
// given its delay, clamped at zero. When no frame decodes at all, the answer is nullptr.
std::unique_ptr<Image> Decode(QImageReader& reader) {
    auto out = std::make_unique<Image>();
    auto* d = out->impl();
    for (;;) {
        QImage frame = reader.read();
        if (frame.isNull()) break;
        d->frames.push_back(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        d->delays.push_back(std::max(0, reader.nextImageDelay()));
        // Readers of still formats answer the same image again rather than failing.
        if (!reader.supportsAnimation() || !reader.canRead()) break;
    }
    if (d->frames.empty()) return nullptr;
    return out;
}

// Example: 0x80FF0000 gives a red channel of (255 * 128 + 127) / 255 = 128, so 0x80800000. Alpha 0
// collapses to 0, and alpha 255 is returned unchanged.
std::uint32_t Premultiply(Argb c) {
    const std::uint32_t a = c >> 24;
    if (a == 255) return c;
    if (a == 0) return 0;
    auto ch = [a](std::uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (ch((c >> 16) & 0xFF) << 16) | (ch((c >> 8) & 0xFF) << 8) | ch(c & 0xFF);
}

// The inverse of Premultiply, rounding to nearest: 0x80800000 gives (128 * 255 + 64) / 128 = 255,
// so 0x80FF0000. A channel larger than its alpha is clamped at 255.
Argb Unpremultiply(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 255 || a == 0) return a == 0 ? 0 : p;
    auto ch = [a](std::uint32_t v) { return std::min<std::uint32_t>(255, (v * 255 + a / 2) / a); };
    return (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
}

// BMP headers are little-endian, so values are written byte by byte whatever the host's byte
// order.
void PutLe16(std::FILE* f, unsigned v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void PutLe32(std::FILE* f, std::uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

}  // namespace

// A joinable std::thread must be joined before it is destroyed, or the program terminates. The
// registry entry is removed under its lock so that a release or count walk never reaches a freed
// Impl.
Image::Impl::~Impl() {
    if (!source) return;
    if (source->decoder.joinable()) source->decoder.join();
    std::lock_guard lock(Deferred().lock);
    Deferred().images.erase(this);
}

// Frames stay empty until first use; the single zero delay makes FrameDelays agree with
// FrameCount's answer of 1.
void Image::Impl::Defer(QByteArray bytes, QSize size) {
    source = std::make_unique<EncodedSource>();
    source->bytes = std::move(bytes);
    source->size = size;
    delays.assign(1, 0);
    std::lock_guard lock(Deferred().lock);
    Deferred().images.insert(this);
}

QImage& Image::Impl::Current() {
    // For a deferred picture with no frames, the pixels come from the background decode DecodeSoon
    // started, once it has been waited for and its thread joined, or else from decoding the bytes
    // right here.
    if (source) {
        std::lock_guard lock(source->lock);
        if (frames.empty()) {
            QImage frame;
            if (std::shared_ptr<PendingDecode> pending = std::move(source->pending)) {
                std::unique_lock wait(pending->lock);
                pending->done.wait(wait, [&] { return pending->finished; });
                frame = std::move(pending->frame);
                wait.unlock();
                if (source->decoder.joinable()) source->decoder.join();
            } else {
                frame = DecodeStill(source->bytes);
            }
            // The header promised a picture the body does not hold: it shows as
            // transparent pixels of the promised size, and stays so.
            if (frame.isNull() || frame.size() != source->size) {
                frame = QImage(source->size, QImage::Format_ARGB32_Premultiplied);
                frame.fill(0);
                source->pinned = true;
            }
            frames.push_back(std::move(frame));
            delays.assign(1, 0);
            active = 0;
        }
        // The thread that last asked for the pixels is recorded; only that thread may release them
        // later.
        source->decodedOn = std::this_thread::get_id();
    }
    // A null image hands back the shared empty QImage.
    if (frames.empty()) return NullImage();
    return frames[static_cast<size_t>(active)];
}

// Does nothing unless the picture is deferred, not yet decoded, and has no decode under way. The
// thread gets its own copy of the bytes and the shared PendingDecode, so it needs nothing else
// from the Impl.
void Image::DecodeSoon() const {
    Impl* d = d_.get();
    if (!d->source) return;
    std::lock_guard lock(d->source->lock);
    if (!d->frames.empty() || d->source->pending) return;
    auto pending = std::make_shared<PendingDecode>();
    d->source->pending = pending;
    if (d->source->decoder.joinable()) d->source->decoder.join();  // an earlier decode, long taken
    // Assigning a new thread to a std::thread that is still joinable terminates the program, which
    // is why the earlier decoder is joined just above.
    d->source->decoder = std::thread([pending, bytes = d->source->bytes] {
        QImage frame = DecodeStill(bytes);
        std::lock_guard done(pending->lock);
        pending->frame = std::move(frame);
        pending->finished = true;
        pending->done.notify_all();
    });
}

// Pins a deferred picture, since written pixels could not be recovered by decoding the bytes
// again.
QImage& Image::Impl::CurrentForWriting() {
    QImage& frame = Current();
    if (source) {
        std::lock_guard lock(source->lock);
        source->pinned = true;
    }
    return frame;
}

QImage& CurrentFrame(Image& image) { return image.impl()->CurrentForWriting(); }
const QImage& CurrentFrame(const Image& image) { return image.impl()->Current(); }

// Takes the registry lock before each image's own lock, the same order as DecodedDeferredBytes. It
// skips pictures that are pinned, not decoded, have a painter, or were last decoded on another
// thread. A released picture decodes again on its next use, and the answer is the number of bytes
// freed.
std::size_t Image::ReleaseDecodedImages() {
    std::size_t released = 0;
    const auto self = std::this_thread::get_id();
    std::lock_guard all(Deferred().lock);
    for (Impl* d : Deferred().images) {
        std::lock_guard lock(d->source->lock);
        if (d->source->pinned || d->frames.empty() || d->painter || d->source->decodedOn != self) continue;
        released += static_cast<std::size_t>(d->frames.front().sizeInBytes());
        d->frames.clear();
        d->frames.shrink_to_fit();
    }
    return released;
}

// Sums the decoded pixel bytes of every deferred picture, whether pinned or not.
std::size_t Image::DecodedDeferredBytes() {
    std::size_t bytes = 0;
    std::lock_guard all(Deferred().lock);
    for (Impl* d : Deferred().images) {
        std::lock_guard lock(d->source->lock);
        for (const QImage& f : d->frames) bytes += static_cast<std::size_t>(f.sizeInBytes());
    }
    return bytes;
}

// The non-const form goes through CurrentForWriting and so pins a deferred picture.
QImage& QtImage(Image& image) { return CurrentFrame(image); }
const QImage& QtImage(const Image& image) { return CurrentFrame(image); }

// Wraps a QImage as a one-frame Image in premultiplied format; a null QImage gives nullptr.
std::unique_ptr<Image> ImageFromQImage(QImage image) {
    if (image.isNull()) return nullptr;
    auto out = std::make_unique<Image>();
    out->impl()->frames.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    out->impl()->delays.push_back(0);
    return out;
}

Image::Image() : d_(std::make_unique<Impl>()) {}

Image::Image(int width, int height) : d_(std::make_unique<Impl>()) {
    // A zero or negative size leaves a null image; otherwise the single frame starts fully
    // transparent.
    if (width <= 0 || height <= 0) return;
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull()) return;  // out of memory for a huge size: stay null
    frame.fill(0);
    d_->frames.push_back(std::move(frame));
    d_->delays.push_back(0);
}

Image::Image(const Image& other) : d_(std::make_unique<Impl>()) { *this = other; }

Image& Image::operator=(const Image& other) {
    if (this != &other) {
        if (other.d_->source && !d_->source) {
            // The copy is a picture of its own: decoded now, and kept.
            other.d_->Current();
        }
        // The source is not copied, so a copy made from a deferred picture holds only decoded
        // pixels.
        d_->frames = other.d_->frames;
        d_->delays = other.d_->delays;
        d_->active = other.d_->active;
        // QImage copies share pixels until written; detach now so that raw Bits()
        // writes into one image never show in the other. The painter is not copied.
        for (auto& f : d_->frames) f.detach();
    }
    return *this;
}

Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;
Image::~Image() = default;

// Answers nullptr when the file cannot be opened or nothing decodes from it.
std::unique_ptr<Image> Image::FromFile(const std::wstring& path) {
    QFile file(ToQString(path));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    // A still PNG is only looked at here (its header gives the size); its pixels
    // are decoded when something first draws it, so pictures of pages nobody
    // opens cost their file's bytes, not their pixels. Other formats, and
    // animations, are decoded at once.
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // Deferral needs a PNG whose header gives a valid, non-empty size and at most one image;
    // Current later checks the decoded frame against that size.
    if (reader.format() == "png" && size.isValid() && !size.isEmpty() && reader.imageCount() <= 1) {
        auto out = std::make_unique<Image>();
        out->d_->Defer(std::move(bytes), size);
        return out;
    }
    // The first reader has already consumed part of the buffer, so a fresh reader starts from the
    // beginning for the full decode.
    buffer.seek(0);
    QImageReader again(&buffer);
    again.setDecideFormatFromContent(true);
    return Decode(again);
}

// The caller's bytes are wrapped without copying, and decoding finishes before this returns. Null
// data or a zero size answers nullptr.
std::unique_ptr<Image> Image::FromMemory(const void* data, std::size_t size) {
    if (!data || size == 0) return nullptr;
    QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data),
                                               static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return Decode(reader);
}

// pixels holds width * height straight ARGB values, row by row; each is premultiplied on the way
// in. A bad size or null pixels answers nullptr.
std::unique_ptr<Image> Image::FromArgb(int width, int height, const Argb* pixels) {
    auto out = std::make_unique<Image>(width, height);
    if (out->IsNull() || !pixels) return nullptr;
    QImage& img = out->d_->CurrentForWriting();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = Premultiply(pixels[y * width + x]);
    }
    return out;
}

// A deferred picture is not null, even before it is decoded.
bool Image::IsNull() const { return d_->frames.empty() && !d_->source; }
// A deferred picture answers its size without being decoded.
int Image::Width() const {
    if (d_->frames.empty() && d_->source) return d_->source->size.width();
    return IsNull() ? 0 : d_->frames[static_cast<size_t>(d_->active)].width();
}
int Image::Height() const {
    if (d_->frames.empty() && d_->source) return d_->source->size.height();
    return IsNull() ? 0 : d_->frames[static_cast<size_t>(d_->active)].height();
}

// The non-const form pins a deferred picture; the const form decodes it if needed but leaves it
// releasable.
std::uint32_t* Image::Bits() {
    if (IsNull()) return nullptr;
    return reinterpret_cast<std::uint32_t*>(d_->CurrentForWriting().bits());
}
const std::uint32_t* Image::Bits() const {
    if (IsNull()) return nullptr;
    return reinterpret_cast<const std::uint32_t*>(d_->Current().constBits());
}
// Asking for the stride decodes a deferred picture.
int Image::Stride() const { return static_cast<int>(CurrentFrame(*this).bytesPerLine()); }

// Out-of-range coordinates answer 0, and so does a null image, whose frame is 0 x 0. Any other
// stored pixel comes back unpremultiplied.
Argb Image::GetPixel(int x, int y) const {
    const QImage& img = CurrentFrame(*this);
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0;
    return Unpremultiply(reinterpret_cast<const std::uint32_t*>(img.constScanLine(y))[x]);
}

void Image::SetPixel(int x, int y, Argb colour) {
    if (IsNull()) return;
    // Writing pins a deferred picture; the colour is premultiplied before it is stored.
    QImage& img = d_->CurrentForWriting();
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
    reinterpret_cast<std::uint32_t*>(img.scanLine(y))[x] = Premultiply(colour);
}

void Image::Fill(Argb colour) {
    if (!IsNull()) d_->CurrentForWriting().fill(Premultiply(colour));
}

int Image::FrameCount() const {
    // A deferred picture counts as one frame before it is decoded.
    if (d_->frames.empty() && d_->source) return 1;
    return static_cast<int>(d_->frames.size());
}
int Image::ActiveFrame() const { return d_->active; }

// Any index below FrameCount is accepted; decoding a deferred picture resets it to 0.
bool Image::SelectActiveFrame(int index) {
    if (index < 0 || index >= FrameCount()) return false;
    d_->active = index;
    return true;
}

const std::vector<int>& Image::FrameDelays() const { return d_->delays; }

bool Image::SavePng(const std::wstring& path) const {
    if (IsNull()) return false;
    return CurrentFrame(*this).save(ToQString(path), "PNG");
}

bool Image::SaveBmp(const std::wstring& path, int bitsPerPixel) const {
    if (IsNull()) return false;
    // Only 1, 4, 8 and 24 bits are written; the lower depths use a grey palette, so colour is
    // reduced to luminance.
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
        return false;
    const QImage& img = CurrentFrame(*this);
    const int w = img.width(), h = img.height();
    const int paletteEntries = bitsPerPixel == 24 ? 0 : (1 << bitsPerPixel);
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 4 bits take (40 + 31) / 32 * 4 = 8
    // bytes.
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(w) * bitsPerPixel + 31) / 32) * 4;
    const std::uint32_t dataSize = rowBytes * static_cast<std::uint32_t>(h);
    // The pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry.
    const std::uint32_t offset = 14 + 40 + 4 * paletteEntries;

    std::FILE* f = std::fopen(QString::fromStdWString(path).toLocal8Bit().constData(), "wb");
    if (!f) return false;
    std::fwrite("BM", 1, 2, f);
    PutLe32(f, offset + dataSize);
    PutLe32(f, 0);
    PutLe32(f, offset);
    PutLe32(f, 40);
    PutLe32(f, static_cast<std::uint32_t>(w));
    PutLe32(f, static_cast<std::uint32_t>(h));  // positive: bottom-up
    PutLe16(f, 1);
    PutLe16(f, static_cast<unsigned>(bitsPerPixel));
    PutLe32(f, 0);  // BI_RGB
    PutLe32(f, dataSize);
    PutLe32(f, 3780);  // 96 dpi
    PutLe32(f, 3780);
    PutLe32(f, static_cast<std::uint32_t>(paletteEntries));
    // A count of 0 important colours means all of them are important.
    PutLe32(f, 0);
    for (int i = 0; i < paletteEntries; ++i) {
        // Evenly spaced greys: at 4 bits the 16 entries run 0, 17, 34 and so on up to 255.
        const unsigned v = static_cast<unsigned>(i * 255 / (paletteEntries - 1));
        PutLe32(f, v | (v << 8) | (v << 16));
    }
    std::vector<unsigned char> row(rowBytes);
    // Rows go out bottom-up to match the positive height, and alpha is dropped after
    // unpremultiplying.
    for (int y = h - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), 0);
        const auto* src = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const Argb c = Unpremultiply(src[x]);
            const unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (bitsPerPixel == 24) {
                row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>(b);
                row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(g);
                row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(r);
            } else {
                // Luma weights pick the grey, which is then scaled to the palette: grey 128 at 4
                // bits becomes index 128 * 15 / 255 = 7.
                const unsigned grey = (r * 299 + g * 587 + b * 114) / 1000;
                const unsigned index = grey * static_cast<unsigned>(paletteEntries - 1) / 255;
                const int perByte = 8 / bitsPerPixel;
                // The leftmost pixel takes the high bits: at 4 bits, x = 2 goes to shift 4 and x =
                // 3 to shift 0 of byte 1.
                const int shift = (perByte - 1 - x % perByte) * bitsPerPixel;
                row[static_cast<size_t>(x / perByte)] |= static_cast<unsigned char>(index << shift);
            }
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    // A write error or a failing close answers false.
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace platform::draw
