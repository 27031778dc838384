// A folder the table does not know.
#include "nowhere/thing.h"
