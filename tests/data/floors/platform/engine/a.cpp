// A folder under platform/ no floor names.
#include "input/keys.h"
