// How long a key wait sleeps between two rounds: kKeyWaitMs lives with
// the input round every wait runs (session/input_round.h).
#pragma once

#include "session/input_round.h"
