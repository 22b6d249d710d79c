// Seeds of manifest_fuzz: the manifests of the resource manager's tests.

#include "tests/support/resources/ManifestFixtures.h"
#include "tests/support/seeds/Seeds.h"

// Adds the shared fixtures under their own names, then three faulty texts: a different root
// element, groups left open, and an element nested inside an Image.
WEXO_SEEDS(manifest) {
  for (const auto& [name, text] : Wexo::testing::ManifestFixtures()) sink.Add(name, text);
  sink.Add("wrong_root", "<?xml version=\"1.0\"?>\n<Manifest><Resources id=\"G\"/></Manifest>");
  sink.Add("open_group", "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"a.png\"/>\n");
  sink.Add("child_element",
           "<ResourceManifest><Resources id=\"G\"><Image path=\"a.png\"><Sub/></Image>");
}
