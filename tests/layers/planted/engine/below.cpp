// Everything here is allowed.
#include <cstdint>
#include "core/limits.h"
#include "engine/engine.h"
#include "text/kernels.h"
#include "vozarezaz.h"
