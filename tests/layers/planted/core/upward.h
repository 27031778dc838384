// A low layer reaching up.
#pragma once
#include "core/alloc.h"
#include "engine/engine.h"
