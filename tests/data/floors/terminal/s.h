// The other half of the pair.
#pragma once
#include "r.h"
