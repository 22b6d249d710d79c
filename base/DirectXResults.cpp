/*
 * Translates result codes through a table that the platform's macro lists expand into, with
 * hexadecimal digits as the fallback.
 */
#include "base/DirectXResults.h"

#include <cstdio>

#include "platform/dx/results.h"

namespace Wexo {
namespace {

struct ResultName {
  w32::HRESULT code;
  const char* name;
};

#define WEXO_RESULT_ENTRY(name, value) {w32::name, #name},
constexpr ResultName kResultNames[] = {
    WEXO_DX_COM_RESULTS(WEXO_RESULT_ENTRY) WEXO_DX_DDRAW_RESULTS(WEXO_RESULT_ENTRY)
        WEXO_DX_D3D_RESULTS(WEXO_RESULT_ENTRY) WEXO_DX_DSOUND_RESULTS(WEXO_RESULT_ENTRY)};
#undef WEXO_RESULT_ENTRY

}  // namespace

std::string DirectXResultName(w32::HRESULT result) {
  for (const ResultName& entry : kResultNames) {
    // The first match wins when several names share a code.
    if (entry.code == result) return entry.name;
  }
  char text[16];
  // Eight digits at most, so the buffer suffices.
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(result));
  return text;
}

}  // namespace Wexo
