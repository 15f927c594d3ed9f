// Two program headers that include each other.
#pragma once
#include "demo/q.h"
