/*
 * Keeps an in-memory map of user names in step with a coded XML file. The thread body waits until
 * the file can be opened, loads it once, then watches its folder and loads it again after each
 * batch of events that names the file. Every load goes through parseUsersIDsFile, which refills
 * g_users under dictionaryMutex. The lookup reads the same map without locking, so its caller's
 * lock is what keeps a reload from running underneath it.
 */
#include "modules/mailnotify/UsersDic.h"

#include "modules/mailnotify/CCoder.h"
#include "modules/mailnotify/MailOs.h"
#include "modules/mailnotify/MailUtils.h"
#include "modules/mailnotify/XmlParser.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace mailnotify {

namespace {

std::map<uint32_t, std::string> g_users;

// Undoes the hex text first, then the coding. Either step failing gives an empty text: as an id it
// turns into 0 and the pair is dropped, as a name it is stored empty.
std::string decodeValue(const CCoder& coder, const std::string& hex)
{
    std::vector<uint8_t> coded;
    std::string plain;
    int format = 0;
    if (!hexToBytes(hex, coded) || !coder.decode(coded, plain, format))
        return {};
    return plain;
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// Without a slash, npos + 1 wraps to 0 and the whole path is returned.
std::string nameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

} // namespace

std::mutex& dictionaryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string usersDicName(uint32_t id)
{
    auto it = g_users.find(id);
    return it == g_users.end() ? std::string() : it->second;
}

bool parseUsersIDsFile()
{
    const char* op = "parseUsersIDsFile";
    const std::string path = controllerPath(kUsersDicPath);
    XmlParser parser;
    if (!parser.open(path)) {
        logPrintf("%s, %s:  can't open file(%d, %s) = %s.\n", kComponent, op, errno, std::strerror(errno),
                  path.c_str());
        return false;
    }
    std::lock_guard lock(dictionaryMutex());
    // An open failure returns before this point and keeps the previous names; from here on a file
    // without its root leaves the map empty.
    g_users.clear();
    XmlTag tag;
    if (!parser.findTag("UsersDic", tag)) {
        parser.close();
        logPrintf("%s, %s:  tag not founded  <%s>.\n", kComponent, op, "UsersDic");
        return false;
    }
    logPrintf("%s, %s:  tag opened:  <%s>.", kComponent, op, "UsersDic");
    const CCoder coder;
    // The first tag that is not an opening UserPairs ends the list, so each pair has to be a
    // self-closed element.
    while (parser.nextTag(tag) && tag.name == "UserPairs" && !tag.closing) {
        const std::string idText = decodeValue(coder, parser.attributeText(tag, "Id", true));
        const std::string name = decodeValue(coder, parser.attributeText(tag, "Name", true));
        const auto id = static_cast<uint32_t>(std::strtol(idText.c_str(), nullptr, 10));
        logPrintf("%s, %s:  User= ID(%d), Name(%s).", kComponent, op, static_cast<int>(id), logText(name).c_str());
        // emplace keeps the first name when an id occurs twice. Id 0 also stands for text that
        // strtol could not read.
        if (id != 0)
            g_users.emplace(id, name);
        else
            logPrintf("%s, %s:  bad 'User_ID': <%s>.\n", kComponent, op, logText(idText).c_str());
    }
    logListEnd(op, "UsersDic", tag, "unexpected tad");
    parser.close();
    return true;
}

void CheckUserIDsThread(void*)
{
    const char* op = "CheckUserIDsThread";
    try {
        const std::string path = controllerPath(kUsersDicPath);
        for (;;) {
            XmlParser probe;
            if (probe.open(path))
                break;
            waitMs(10000);
        }
        parseUsersIDsFile();
        // The folder is watched rather than the file: a writer that replaces the file by rename leaves a watch on
        // the file itself on the deleted copy.
        FolderWatch watch;
        const char* stage = nullptr;
        if (int error = watch.start(folderOf(path), stage)) {
            if (std::strcmp(stage, "inotify_init") == 0) {
                logPrintf("%s, %s:  inotify_init(%d, %s)", kComponent, op, error, std::strerror(error));
                return;
            }
            logPrintf("%s, %s:  inotify_add_watch(%d, %s)= %s", kComponent, op, error, std::strerror(error),
                      path.c_str());
            // Without a watch the thread stays alive but idle, and the names from the first load
            // remain in use.
            for (;;)
                waitMs(10000);
        }
        logPrintf("%s, %s:  inotify_add_watch(%d) = %s", kComponent, op, watch.watchDescriptor(), path.c_str());
        const std::string fileName = nameOf(path);
        for (;;) {
            std::vector<std::string> names;
            int bytes = 0;
            int error = 0;
            if (!watch.wait(names, bytes, error)) {
                if (error)
                    logPrintf("%s, %s:  read(%d, %s)", kComponent, op, error, std::strerror(error));
                return;
            }
            // The folder reports its other files too, and one wait can bring several names; a
            // batch causes at most one reload.
            bool ours = false;
            for (const auto& name : names)
                ours = ours || name == fileName;
            if (!ours)
                continue;
            logPrintf("%s, %s:  \"UsersDic.xml\" changed(%d).", kComponent, op, bytes);
            parseUsersIDsFile();
            // Spaces reloads out when the file is written repeatedly.
            waitMs(10000);
        }
    } catch (const ThreadStop&) {
    }
}

} // namespace mailnotify
