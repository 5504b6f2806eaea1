// Where the parameter files live and how a whole copy is read and written. On this system they are the module's own
// files in the archive folder: read without blocking and only when they are regular files, written under a
// temporary name and renamed. On Windows the runtime keeps them (ExFileOpen, ExFileCreate, ExFileClose) and a copy is
// written in place: the two copies of a kind and their write counters make up for a write that stops half-way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace norik {

struct ParamsFileRead {
    int error = 0;                  // 0, or the error number: ENOENT for a copy that is not there
    const char* notAFile = nullptr; // what lies under the name when it is no regular file ("fifo", "folder", ...)
    std::string bytes;              // the file's content, at most the limit given
};

// Reads the copy with file number `fileNumber` (`path` names it in the archive folder), at most `limit` bytes.
ParamsFileRead readParamsFile(uint16_t fileNumber, const std::string& path, std::size_t limit);
// Replaces the copy with `content`: 0, or the error number.
int writeParamsFile(uint16_t fileNumber, const std::string& path, const std::string& content);
// Removes what writes of these copies left when a stop of the process cut them off.
void removeParamsLeftovers(const std::string& path0, const std::string& path1);

} // namespace norik
