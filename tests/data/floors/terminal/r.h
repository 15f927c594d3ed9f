// Two headers of one folder that include each other by their bare names.
#pragma once
#include "s.h"
