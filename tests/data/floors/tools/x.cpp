// A program may talk to the system itself.
#include <sys/socket.h>
#include <unistd.h>
