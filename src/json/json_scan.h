// The exported strict JSON scanners are declared in the public header.
#pragma once

#include "vozarezaz.h"
