// The platform may use the libraries it wraps and the system.
#include <libtelnet.h>
#include <unistd.h>
