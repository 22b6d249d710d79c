#pragma once
// A level object that records every hit it takes and accepts it; `Base` is the class the object
// stands in for (a plain instance, or a moving one where the code under test wants a body).

#include <vector>

#include "game/world/cInstance.h"

namespace Wexo::testing {

template <typename Base>
class BasicHitLog : public Base {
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

using HitLog = BasicHitLog<cInstance>;

}  // namespace Wexo::testing
