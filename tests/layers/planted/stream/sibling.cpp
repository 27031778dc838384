// Siblings include neither each other.
#include "doc/store.h"
#include "engine/events.h"
