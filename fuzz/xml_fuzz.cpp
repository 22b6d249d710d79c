// Reads the input as an XML document until the reader reports the end or an error.

#include <cstdint>

#include "fuzz/FuzzFiles.h"
#include "formats/XMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = wexo_fuzz::WriteInput(data, size, "fuzz.xml");
  Wexo::XMLParser parser;
  if (!parser.OpenDocument(name)) return 0;
  Wexo::XmlNode node;
  while (parser.ReadNextElement(&node)) {
  }
  return 0;
}
