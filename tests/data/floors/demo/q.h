// The other half of the pair.
#pragma once
#include "demo/p.h"
