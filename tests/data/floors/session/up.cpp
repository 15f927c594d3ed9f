// The record reaching up to the terminal.
#include "terminal/output.h"
#include "platform/video.h"
