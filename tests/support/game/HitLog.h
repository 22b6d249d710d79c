#pragma once
// A level object that records every hit it takes and accepts it.

#include <vector>

#include "game/world/cInstance.h"

namespace Wexo::testing {

class HitLog : public cInstance {
 public:
  bool Hit(float amount, cInstance* source, FPoint push, int share) override {
    hits.push_back({amount, source, push, share});
    return true;
  }
  struct Entry {
    float amount;
    cInstance* source;
    FPoint push;
    int share;
  };
  std::vector<Entry> hits;
};

}  // namespace Wexo::testing
