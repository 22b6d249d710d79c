// Writes an Ogg Vorbis file of sine tones, for the tests, benchmarks and fuzz seeds of the
// sound code and for the sample music. It is a build-time tool: it links the reference Vorbis
// encoder, which the program itself never links.
//
//   oggfixture OUT.ogg RATE CHANNELS MILLISECONDS FREQUENCIES [AMPLITUDE [QUALITY]]
//
// FREQUENCIES is one tone ("440"), a chord ("262+330+392") or a progression of chords that
// share the length equally ("262+330+392/220+262+330"); each chord swells in and out so the
// changes do not click. The right channel of a stereo file runs at 1.5 x each frequency so the
// two sides differ. QUALITY is the encoder's, -0.1 to 1 (0.4 by default). The stream serial is
// fixed and nothing is random, so the same arguments give the same bytes.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using Chord = std::vector<double>;

// "a+b/c" into {{a, b}, {c}}; false when a frequency is not a positive number.
bool ParseProgression(const char* text, std::vector<Chord>& chords) {
  Chord chord;
  const char* p = text;
  while (true) {
    char* end = nullptr;
    const double f = std::strtod(p, &end);
    if (end == p || !(f > 0.0) || f > 20000.0) return false;
    chord.push_back(f);
    if (*end == '+') {
      p = end + 1;
    } else if (*end == '/') {
      chords.push_back(chord);
      chord.clear();
      p = end + 1;
    } else if (*end == '\0') {
      chords.push_back(chord);
      return true;
    } else {
      return false;
    }
  }
}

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
    std::fprintf(stderr,
                 "usage: %s OUT.ogg RATE CHANNELS MILLISECONDS FREQUENCIES [AMPLITUDE [QUALITY]]\n",
                 argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const long rate = std::strtol(argv[2], nullptr, 10);
  const int channels = static_cast<int>(std::strtol(argv[3], nullptr, 10));
  const long milliseconds = std::strtol(argv[4], nullptr, 10);
  std::vector<Chord> chords;
  const bool parsed = ParseProgression(argv[5], chords);
  const double amplitude = argc > 6 ? std::strtod(argv[6], nullptr) : 0.5;
  const double quality = argc > 7 ? std::strtod(argv[7], nullptr) : 0.4;
  if (!parsed || rate < 8000 || rate > 192000 || channels < 1 || channels > 2 ||
      milliseconds < 1 || !(quality >= -0.1 && quality <= 1.0)) {
    std::fprintf(stderr, "oggfixture: bad arguments\n");
    return 2;
  }
  const long frames = rate * milliseconds / 1000;
  const long chordFrames = std::max(1L, frames / static_cast<long>(chords.size()));
  // A single chord keeps the plain tone the sound tests expect; a progression swells each chord.
  const long swell = chords.size() > 1 ? std::min(chordFrames / 4, rate / 20) : 0;

  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, static_cast<float>(quality)) != 0) {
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
        const long frame = done + i;
        const double t = static_cast<double>(frame) / static_cast<double>(rate);
        const std::size_t index =
            std::min(chords.size() - 1, static_cast<std::size_t>(frame / chordFrames));
        const Chord& chord = chords[index];
        double gain = amplitude / static_cast<double>(chord.size());
        if (swell > 0) {
          const long into = frame - static_cast<long>(index) * chordFrames;
          const long left = chordFrames - into;
          gain *= std::min(1.0, static_cast<double>(std::min(into, left)) /
                                    static_cast<double>(swell));
        }
        for (int c = 0; c < channels; ++c) {
          double sum = 0.0;
          for (const double base : chord) {
            sum += std::sin(2.0 * pi * base * (c == 0 ? 1.0 : 1.5) * t);
          }
          buffer[c][i] = static_cast<float>(gain * sum);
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
