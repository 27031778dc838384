// A path around the table.
#include "../doc/store.h"
