// How long a key wait sleeps between two rounds: kKeyWaitMs lives with
// the input round every wait runs (input_round.h).
#pragma once

#include "input/input_round.h"
