// Private: the data behind an Image, shared by the drawing layer's sources.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/draw/Image.h"

namespace platform::draw {

// A still picture as its file holds it: what it is decoded from on first use,
// and again after its pixels were released.
// A decode running on another thread (Image::DecodeSoon); whoever needs the
// pixels first waits for it. Shared with that thread, so an image freed
// meanwhile leaves it nothing to write into.
struct PendingDecode {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    QImage frame;
};

struct EncodedSource {
    std::shared_ptr<PendingDecode> pending;
    // The thread of that decode: joined by whoever takes its picture, or by the
    // image's end, so that no decode is left running into the process's exit.
    std::thread decoder;
    QByteArray bytes;
    QSize size;
    // Written to (a painter, raw bits, a set pixel): the pixels are no longer
    // the file's, so they are kept for good.
    bool pinned = false;
    // The thread that decoded the pixels last; only it releases them.
    std::thread::id decodedOn;
    std::mutex lock;  // decoding and releasing
};

struct Image::Impl {
    Impl() = default;
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    std::vector<QImage> frames;  // each Format_ARGB32_Premultiplied
    std::vector<int> delays;
    int active = 0;
    // The painter that is drawing into the active frame right now, shared by every
    // Graphics and GDI-style call on this image (Qt allows one painter per image).
    QPainter* painter = nullptr;
    int painterUsers = 0;
    // Set for a still picture decoded only when its pixels are needed; frames is
    // then empty until the first use and again after ReleaseDecodedImages.
    std::unique_ptr<EncodedSource> source;

    // Decodes a deferred picture (when it has no pixels yet) and answers the
    // active frame; frames must not be empty afterwards unless the image is null.
    QImage& Current();
    // The same for writing: the pixels stay from now on.
    QImage& CurrentForWriting();
    // Makes this image decode from `bytes` when first used.
    void Defer(QByteArray bytes, QSize size);
};

// The active frame, or a shared null image. The first form is for writing into
// the image; the second only reads.
QImage& CurrentFrame(Image& image);
const QImage& CurrentFrame(const Image& image);

}  // namespace platform::draw
