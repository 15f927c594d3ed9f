// The floor under bench/outside.py's start-up figure: a program that does
// nothing but answer, started the way the door is (same link, a socket as
// standard input). It writes the text it is given on standard input and
// waits for the caller to hang up. What the door takes beyond this is the
// door's own; this much is the machine's (fork, exec, scheduling).
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (::write(0, argv[1], std::strlen(argv[1])) < 0) return 1;
  char sink[64];
  while (::read(0, sink, sizeof sink) > 0) {
  }
  return 0;
}
