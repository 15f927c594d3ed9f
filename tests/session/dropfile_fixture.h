// A drop file as the BBS leaves it for the door: written into a folder and
// read into the session.
#pragma once

#include <cstdint>
#include <string>

#include "file_helpers.h"
#include "session/door_state.h"
#include "session/dropfile.h"

namespace vantra::test {

// Writes `data` to `dir` + `disk_name` and reads it as drop-file type
// `type` of node `node`; ReadDropFile's message ("" when it was read).
inline std::string LoadDropFile(const std::string& dir, const std::string& disk_name, int16_t type,
                                const std::string& data, int16_t node = 1) {
  Put(dir + disk_name, data);
  Door.DropFilePath = dir;
  Door.DropFileType = type;
  Door.NodeNumber = node;
  return ReadDropFile();
}

}  // namespace vantra::test
