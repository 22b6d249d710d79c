// Seeds of the sound and music readers: wave files (plain and cached, with "dep " and "xor "
// chunks), AU files, a silent MP3, a tracker module and the Ogg tones of the fixture tool.

#include "tests/support/AudioFixtures.h"
#include "tests/support/seeds/Seeds.h"

using namespace audio_fixtures;

namespace {

Bytes CachedWave() {
  ByteWriter w;
  w.Tag("RIFF").U32(44).Tag("WAVE");
  w.Tag("fmt ").U32(16).U16(1).U16(1).U32(22050).U32(44100).U16(2).U16(16);
  w.Tag("dep ").U32(17).U16(7).Text("x\\a.ogg").U64(0);
  w.Tag("xor ").U32(1).U8(0xA7);
  w.Tag("data").U32(8).Raw(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  return w.bytes;
}

Bytes OddChunkWave() {
  ByteWriter w;
  w.Tag("RIFF").U32(0).Tag("WAVE");
  w.Tag("fmt ").U32(16).U16(1).U16(2).U32(11025).U32(1).U16(1).U16(8);
  w.Tag("LIST").U32(3).U8(1).U8(2).U8(3);
  w.Tag("data").U32(4).U32(0x80808080u);
  return w.bytes;
}

}  // namespace

WEXO_SEEDS(sound_wav) {
  sink.Add("plain16", MakeWave(1, 22050, 16, Pcm16({0, 1000, -1000, 32767})));
  sink.Add("stereo8", MakeWave(2, 11025, 8, Bytes(16, 0x90)));
  sink.Add("cached", CachedWave());
  sink.Add("odd_chunk", OddChunkWave());
}

WEXO_SEEDS(sound_au) {
  sink.Add("mulaw", MakeAu(24, 8, 1, 8000, 1, Bytes{0x80, 0, 0xFF, 0x7F, 240, 144, 1, 2}));
  sink.Add("linear", MakeAu(32, 4, 2, 8000, 2, Bytes{0, 0x7F, 0x80, 0xFF}));
}

WEXO_SEEDS(sound_ogg) {
  const Bytes tone = OggTone("tone_a");
  if (!tone.empty()) sink.Add("tone_a", tone);
  const Bytes stereo = OggTone("intro");
  if (!stereo.empty()) sink.Add("intro", stereo);
}

// The stream target names its file by the first byte; the library decodes by content.
WEXO_SEEDS(music_stream) {
  const Bytes tone = OggTone("tone_a");
  if (!tone.empty()) sink.Add("ogg", tone);
  sink.Add("mp3", MakeSilentMp3(6));
  sink.Add("wav", MakeWave(1, 22050, 16, Pcm16(std::vector<std::int16_t>(64, 500))));
}

WEXO_SEEDS(music_module) {
  sink.Add("mod4", MakeModule(4));
  sink.Add("mod1", MakeModule(1));
}

// The sample loader decodes by content, whatever the file is called.
WEXO_SEEDS(music_sample) {
  for (const char* name : {"tone_a", "intro"}) {
    const Bytes tone = OggTone(name);
    if (!tone.empty()) sink.Add(name, tone);
  }
  sink.Add("mp3", MakeSilentMp3(3));
  sink.Add("wav16", MakeWave(2, 22050, 16, Pcm16({0, 1000, -1000, 32767})));
  sink.Add("wav8", MakeWave(1, 11025, 8, Bytes(16, 0x90)));
}
