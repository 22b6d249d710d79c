// Writes an Ogg Vorbis file of a sine tone, for the tests, benchmarks and fuzz seeds of the
// sound code. It is a build-time tool: it links the reference Vorbis encoder, which the program
// itself never links.
//
//   oggfixture OUT.ogg RATE CHANNELS MILLISECONDS FREQUENCY [AMPLITUDE]
//
// The right channel of a stereo tone runs at 1.5 x FREQUENCY so the two sides differ. The
// encoder is seeded by nothing random, so the same arguments give the same bytes.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

namespace {

bool WritePages(std::FILE* out, ogg_stream_state& stream, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
    if (std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out) !=
            static_cast<std::size_t>(page.header_len) ||
        std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out) !=
            static_cast<std::size_t>(page.body_len)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s OUT.ogg RATE CHANNELS MILLISECONDS FREQUENCY [AMPLITUDE]\n",
                 argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const long rate = std::strtol(argv[2], nullptr, 10);
  const int channels = static_cast<int>(std::strtol(argv[3], nullptr, 10));
  const long milliseconds = std::strtol(argv[4], nullptr, 10);
  const double frequency = std::strtod(argv[5], nullptr);
  const double amplitude = argc > 6 ? std::strtod(argv[6], nullptr) : 0.5;
  if (rate < 8000 || rate > 192000 || channels < 1 || channels > 2 || milliseconds < 1) {
    std::fprintf(stderr, "oggfixture: bad arguments\n");
    return 2;
  }
  const long frames = rate * milliseconds / 1000;

  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
    std::fprintf(stderr, "oggfixture: encoder set-up failed\n");
    return 1;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x5eed);

  const std::string temporary = path + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) {
    std::perror(temporary.c_str());
    return 1;
  }
  bool ok = true;
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ok = WritePages(out, stream, true);

  constexpr long kChunk = 1024;
  const double pi = std::acos(-1.0);
  long done = 0;
  bool ended = false;
  while (ok && !ended) {
    const long n = std::min(kChunk, frames - done);
    if (n == 0) {
      // No more samples: the encoder closes the stream with its last page.
      vorbis_analysis_wrote(&dsp, 0);
      ended = true;
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(done + i) / static_cast<double>(rate);
        for (int c = 0; c < channels; ++c) {
          const double f = frequency * (c == 0 ? 1.0 : 1.5);
          buffer[c][i] = static_cast<float>(amplitude * std::sin(2.0 * pi * f * t));
        }
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      done += n;
    }
    while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        ok = WritePages(out, stream, false);
      }
    }
  }
  ok = ok && WritePages(out, stream, true);
  ok = (std::fclose(out) == 0) && ok;

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "oggfixture: could not write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
