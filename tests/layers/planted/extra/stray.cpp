// Placed in no layer.
#include "core/alloc.h"
