// The other half of the pair, closing it with angle brackets.
#pragma once
#include <demo/p.h>
