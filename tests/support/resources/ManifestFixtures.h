/*
 * Holds named manifest texts in one table, so that every user works from the same input.
 * ManifestFixtures returns the whole table for callers that go through all of it, and
 * ManifestFixture picks one text by name. The texts cover groups, defaults, images, sounds and
 * fonts, and mix ordinary entries with malformed values such as a volume of "abc".
 */
#pragma once
// Resource manifests of the manager's tests, by name. The seed writer hands the same texts to
// the manifest fuzz target.

#include <string>
#include <utility>
#include <vector>

namespace Wexo::testing {

// The table is built on the first call and lives until the program ends, so the returned reference
// may be kept. Being inline, the function shares one table among all the sources that include it.
inline const std::vector<std::pair<std::string, std::string>>& ManifestFixtures() {
  static const std::vector<std::pair<std::string, std::string>> fixtures = {
      {"missing_path_line12",
       "<?xml version=\"1.0\"?>\n"
       "<ResourceManifest>\n"
       "  <Resources id=\"Loading\">\n"
       "    <SetDefaults path=\"data\" idprefix=\"\"/>\n"
       "    <Image path=\"a.png\"/>\n"
       "    <!-- a comment\n"
       "         over two lines -->\n"
       "    <Sound path=\"s.wav\" volume=\"0.5\"/>\n"
       "  </Resources>\n"
       "  <Resources id=\"Game\">\n"
       "    <Image path=\"b.png\"/>\n"
       "    <Image id=\"nopath\"/>\n"
       "  </Resources>\n"
       "</ResourceManifest>\n"},
      {"duplicate_image",
       "<ResourceManifest>\n"
       "<Resources id=\"One\">\n"
       "<Image path=\"a.png\"/>\n"
       "<Sound path=\"a.wav\"/>\n"
       "</Resources>\n"
       "<Resources id=\"Two\">\n"
       "<Image id=\"a\" path=\"other.png\"/>\n"
       "<Sound id=\"after\" path=\"after.wav\"/>\n"
       "</Resources>\n"
       "</ResourceManifest>\n"},
      {"defaults",
       "<ResourceManifest>\n"
       "<Resources id=\"Game\">\n"
       "<SetDefaults path=\"data\\\"/>\n"
       "<Image path=\"images/a.png\"/>\n"
       "<Image id=\"named\" path=\"b.jpg\"/>\n"
       "<SetDefaults path=\"gfx/\" idprefix=\"IMG_/\"/>\n"
       "<Image path=\"c.png\"/>\n"
       "<Image id=\"shot\" path=\"!program\"/>\n"
       "<Image path=\"!other\"/>\n"
       "<Sound path=\"c.ogg\"/>\n"
       "<Font path=\"f.txt\" image=\"fonts/f.png\"/>\n"
       "</Resources>\n"
       "<Resources id=\"GAME\">\n"
       "<SetDefaults path=\"\"/>\n"
       "<Image path=\"d.png\"/>\n"
       "</Resources>\n"
       "</ResourceManifest>\n"},
      {"image_options",
       "<ResourceManifest><Resources id=\"G\">\n"
       "<SetDefaults path=\"gfx\"/>\n"
       "<Image id=\"plain\" path=\"p.png\"/>\n"
       "<Image id=\"flags\" path=\"f.png\" nopal=\"no\" a4r4g4b4=\"0\" a8r8g8b8=\"\" ddsurface\n"
       "  nobits minsubdivide noalpha alphaimage=\"flags_a.png\" alphagrid=\"grid.png\"\n"
       "  variant=\"v2\" alphacolor=\"ff00\"/>\n"
       "<Image id=\"garbage\" path=\"g.png\" alphacolor=\"zz\" rows=\"0\" cols=\"abc\"/>\n"
       "<Image id=\"negative\" path=\"n.png\" rows=\"-3\" cols=\"4\"/>\n"
       "<Image id=\"loop\" path=\"l.png\" anim=\"Loop\" rows=\"2\" cols=\"4\" framedelay=\"3\"\n"
       "  begindelay=\"10\" enddelay=\"20\" perframedelay=\"\"/>\n"
       "<Image id=\"mapped\" path=\"m.png\" anim=\"ONCE\" cols=\"3\" framemap=\"2,0,1\"/>\n"
       "</Resources></ResourceManifest>\n"},
      {"sounds_fonts",
       "<ResourceManifest><Resources id=\"G\">\n"
       "<Sound id=\"plain\" path=\"p.wav\"/>\n"
       "<Sound id=\"loud\" path=\"l.wav\" volume=\"0.5\" pan=\"-2500\"/>\n"
       "<Sound id=\"garbage\" path=\"g.wav\" volume=\"abc\" pan=\"x\"/>\n"
       "<Sound id=\"spaced\" path=\"s.wav\" volume=\" 0.25x\" pan=\"30.7\"/>\n"
       "<Font id=\"sys\" path=\"!sys:Liberation Sans\" size=\"12\" bold shadow=\"no\"/>\n"
       "<Font id=\"tagged\" path=\"t.txt\" tags=\"a,b c\"/>\n"
       "<Font id=\"copy\" path=\"!ref:tagged\"/>\n"
       "</Resources></ResourceManifest>\n"},
  };
  return fixtures;
}

// The fixture of that name; an empty text for an unknown name.
inline std::string ManifestFixture(const std::string& name) {
  // Searches in table order and the first match wins, so a second fixture under a used name would
  // never be returned here.
  for (const auto& [key, text] : ManifestFixtures()) {
    // The match is exact, including case, and the caller gets its own copy to alter.
    if (key == name) return text;
  }
  // A misspelt name raises no error here, so a test that expects an empty result could pass
  // without its fixture.
  return std::string();
}

}  // namespace Wexo::testing
