// Seeds of xml_fuzz: the documents of the XML reader's tests, in each encoding.

#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(xml) {
  const std::string doc =
      "<?xml version=\"1.0\"?>\n<r a=\"1\" d=\"dir/\">\n <!-- note -->\n <i n=\"x=y\" />\n"
      " two   words &lt;&amp;&unknown;\n <e/><f k = \"v\"></f>\n</r>\n";
  sink.Add("plain", doc);
  sink.Add("utf8_signature", "\xEF\xBB\xBF" + doc + "\xC3\xA9\xF0\x90\x80\xBC");
  std::vector<std::uint8_t> le = {0xFF, 0xFE}, be = {0xFE, 0xFF};
  for (char c : doc) {
    le.insert(le.end(), {static_cast<std::uint8_t>(c), 0});
    be.insert(be.end(), {0, static_cast<std::uint8_t>(c)});
  }
  le.insert(le.end(), {0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8});  // a pair and a lone surrogate
  sink.Add("utf16_le", le);
  sink.Add("utf16_be", be);
  sink.Add("mismatch", "<a>\n</b>");
  sink.Add("unclosed_text", "<a>text");
  sink.Add("illegal", "<a>\x01</a><b x=\"\x01\"/>");
}
