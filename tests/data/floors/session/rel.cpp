// The record reaching up by a relative path.
#include "../terminal/output.h"
// A quoted include of a file no floor holds.
#include "examples/guess/top_ten.h"
