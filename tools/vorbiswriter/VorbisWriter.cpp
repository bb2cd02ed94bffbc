// The Vorbis encoder loop: headers flushed to their own pages, then blocks of 1024 frames.
#include "VorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace vorbiswriter {

// Encodes all the samples into an Ogg stream held in memory, and opens the output file only once
// the stream is complete, so a refused format leaves an existing file untouched. Samples pass from
// the analysis buffer to blocks, from blocks to packets, and from packets to pages, which emit
// appends to the byte buffer. The loop runs until the page marked as the end of the stream has
// been stored.
bool WriteVorbisFile(const std::string& path, const std::vector<int16_t>& interleaved, int channels, int rate,
                     int serial, float quality, const char* encoder)
{
    // Also keeps the frame count below from dividing by zero.
    if (channels < 1)
        return false;
    std::vector<uint8_t> bytes;
    auto emit = [&](const ogg_page& page) {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", encoder);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Flushing forces out pages that are not yet full, so the first audio packet starts on a fresh
    // page, as Ogg Vorbis requires.
    while (ogg_stream_flush(&os, &page) != 0)
        emit(page);

    // Division drops an incomplete last frame: 5 stereo samples give 2 frames.
    const size_t frames = interleaved.size() / size_t(channels);
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass gets 0.
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = float(interleaved[size_t(channels) * (done + i) + size_t(c)]) / 32768.0f;
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        } else {
            // Zero frames tells the encoder that input is over, which makes it mark the last
            // packet; without it the loop would not end. Empty input comes straight here.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (!ended && ogg_stream_pageout(&os, &page) != 0) {
                    emit(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
    }
    // Cleared in reverse order of setup, since the block uses the encoder state and that state
    // uses vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing can fail while flushing buffered data, so it counts too; it comes first so that a
    // short write still closes the file.
    return std::fclose(f) == 0 && ok;
}

} // namespace vorbiswriter
