// The platform may use the libraries it wraps and the system.
#include <libtelnet.h>
#include <unistd.h>
// An angle-bracket include of a project file is judged like a quoted one.
#include <input/keys.h>
