// Seeds of sound_file_name_fuzz: the names of the resource loading tests, with and without an
// extension, a dot in a folder's name, and each kind of file beside the sound.

#include "fuzz/SoundNameInput.h"
#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(sound_file_name) {
  sink.Add("plain_none", wexo_fuzz::SoundNameInput("ab", 0));
  sink.Add("plain_ogg_au", wexo_fuzz::SoundNameInput("ab", 6));
  sink.Add("plain_all", wexo_fuzz::SoundNameInput("cab", 7));
  sink.Add("plain_au", wexo_fuzz::SoundNameInput("a b", 4));
  sink.Add("with_extension", wexo_fuzz::SoundNameInput("a/b.cab", 1));
  sink.Add("dot_in_folder", wexo_fuzz::SoundNameInput("a.b/c", 0));
  sink.Add("dot_in_folder_backslash", wexo_fuzz::SoundNameInput("a.b\\c", 0));
  sink.Add("trailing_slash", wexo_fuzz::SoundNameInput("ab/", 0));
  sink.Add("dots_only", wexo_fuzz::SoundNameInput("..", 1));
}
