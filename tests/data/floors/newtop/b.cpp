// A new top-level folder.
#include <unistd.h>
