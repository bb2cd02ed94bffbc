// Tremor over a block of memory: read, seek and tell callbacks on a cursor.
#include "platform/audio/OggMemoryDecoder.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace plat {
namespace detail {

// Lets Tremor decode a block of memory as if it were a file, through callbacks that move a cursor
// over bytes the caller owns. Open fills the cursor, hands its address to Tremor and accepts the
// stream only after checking its channels and rate; Read and Seek then work on that same open
// file. The cursor and the file sit together in a heap-allocated State, so the address Tremor
// keeps stays valible for the decoder's life.
struct MemoryCursor
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

size_t MemoryRead(void* ptr, size_t size, size_t count, void* source)
{
    auto* c = static_cast<MemoryCursor*>(source);
    if (size == 0)
        return 0;
    // Whole items only: with 10 bytes left, size 4 and count 5, this gives 2 items and moves 8
    // bytes. The subtraction cannot wrap, because no callback moves the position past the size.
    const size_t items = std::min(count, (c->size - c->position) / size);
    std::memcpy(ptr, c->data + c->position, items * size);
    c->position += items * size;
    return items;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* c = static_cast<MemoryCursor*>(source);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = int64_t(c->position);
    else if (whence == SEEK_END)
        base = int64_t(c->size);
    else if (whence != SEEK_SET)
        return -1;
    const int64_t to = base + int64_t(offset);
    // The end itself is a valid target, since Tremor seeks there and asks for the position to
    // learn the length.
    if (to < 0 || to > int64_t(c->size))
        return -1;
    c->position = size_t(to);
    return 0;
}

long MemoryTell(void* source) { return long(static_cast<MemoryCursor*>(source)->position); }

int MemoryClose(void*) { return 0; }

} // namespace detail

struct OggMemoryDecoder::State
{
    detail::MemoryCursor cursor;
    OggVorbis_File file;
    bool open = false;
    // Clears the file only after a successful open, as before that it holds nothing initialised.
    ~State()
    {
        if (open)
            ov_clear(&file);
    }
};

std::unique_ptr<OggMemoryDecoder> OggMemoryDecoder::Open(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return nullptr;
    std::unique_ptr<OggMemoryDecoder> d(new OggMemoryDecoder());
    d->mState = std::make_unique<State>();
    d->mState->cursor = {data, size, 0};
    const ov_callbacks callbacks{detail::MemoryRead, detail::MemorySeek, detail::MemoryClose, detail::MemoryTell};
    if (ov_open_callbacks(&d->mState->cursor, &d->mState->file, nullptr, 0, callbacks) < 0)
        return nullptr;
    d->mState->open = true;
    vorbis_info* info = ov_info(&d->mState->file, -1);
    // Returning here destroys the decoder, and its State closes the file already opened.
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0)
        return nullptr;
    d->mChannels = info->channels;
    d->mRate = uint32_t(info->rate);
    const ogg_int64_t total = ov_pcm_total(&d->mState->file, -1);
    // The total is negative when the stream cannot be seeked, which becomes 0.
    d->mTotalFrames = total > 0 ? uint64_t(total) : 0;
    return d;
}

OggMemoryDecoder::~OggMemoryDecoder() = default;

uint32_t OggMemoryDecoder::Read(int16_t* out, uint32_t frames)
{
    const size_t frameBytes = size_t(mChannels) * 2;
    size_t want = size_t(frames) * frameBytes;
    size_t done = 0;
    auto* bytes = reinterpret_cast<char*>(out);
    // ov_read may return less than asked, so it is called until the request is full; 0 (end) or a
    // negative value (error) stops it, keeping what was decoded. Each request is capped at 1 MiB
    // so that it fits an int.
    while (done < want) {
        int section = 0;
        const long got = ov_read(&mState->file, bytes + done, int(std::min<size_t>(want - done, 1u << 20)), &section);
        if (got <= 0)
            break;
        done += size_t(got);
    }
    return uint32_t(done / frameBytes);
}

bool OggMemoryDecoder::Seek(uint64_t frame) { return ov_pcm_seek(&mState->file, ogg_int64_t(frame)) == 0; }

} // namespace plat
