// The POSIX platform's system log: syslog(3), facility user, each line
// with the process id, under the name the door gives.
#include <syslog.h>

#include <string>

#include "platform/system/posix.h"

namespace vantra {

void PosixPlatform::SystemLog(const std::string& ident, const std::string& line) {
  // openlog keeps the pointer it is given: the name must outlive the log.
  static std::string opened;
  const std::string name = ident.empty() ? std::string("vantra") : ident;
  if (opened != name) {
    opened = name;
    openlog(opened.c_str(), LOG_PID, LOG_USER);
  }
  syslog(LOG_INFO, "%s", line.c_str());
}

}  // namespace vantra
