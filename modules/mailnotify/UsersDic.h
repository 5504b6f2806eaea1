// The users dictionary (UsersDic.xml: user ids and names, both coded) kept current while the task runs, and the
// lock under which the report writer looks names up.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace mailnotify {

inline constexpr const char* kUsersDicPath = "/mnt/user/NORIK/UsersDic.xml";

// Held while the users map is rebuilt and while a report is written.
std::mutex& dictionaryMutex();

// Rebuilds the users map from the file; true when its root was found.
bool parseUsersIDsFile();
// The thread body that reads the file once it exists and again whenever it is rewritten or replaced.
void CheckUserIDsThread(void* unused);
// The name of a user id (windows-1251), or empty. Call with dictionaryMutex held.
std::string usersDicName(uint32_t id);

} // namespace mailnotify
