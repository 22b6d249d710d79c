// Responses of any bytes, cut into pieces where the input says: the reader stays within its
// bounds and always ends in a result code.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/HTTPTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte counts the cuts (up to 15), the next bytes give the piece sizes.
  std::size_t cuts = data[0] & 0x0F;
  std::size_t at = 1;
  std::size_t pieces[15];
  for (std::size_t i = 0; i < cuts; ++i) pieces[i] = at < size ? data[at++] : 1;
  const char* body = reinterpret_cast<const char*>(data + (at < size ? at : size));
  const std::size_t length = size - (at < size ? at : size);

  Wexo::HTTPResponseReader reader;
  std::size_t fed = 0;
  bool done = false;
  for (std::size_t i = 0; i < cuts && !done && fed < length; ++i) {
    const std::size_t piece = pieces[i] < length - fed ? pieces[i] : length - fed;
    done = reader.Feed(body + fed, piece);
    fed += piece;
  }
  if (!done && fed < length) done = reader.Feed(body + fed, length - fed);
  if (!done) reader.Closed();
  if (!reader.Finished()) std::abort();
  if (reader.Result() < 0 || reader.Result() > 9) std::abort();
  if (reader.Content().size() > length || reader.Content().size() > reader.kMaxContent) {
    std::abort();
  }
  return 0;
}
