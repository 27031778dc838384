// What the visitors share.
#pragma once

#include "vozarezaz.h"

// A callback's answer: 0 goes on; a null slot skips the event and goes on.
template <typename... A>
inline int zrn_visit_call(int (*fn)(void *, A...), void *user, A... args) noexcept {
  return fn ? fn(user, args...) : 0;
}
