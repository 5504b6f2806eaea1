// The archive database folder of the runtime model registered for an OPC-model folder: the registered models whose
// folder it is, the archive alias of each, and the database folder registered under that alias. Models with
// different archives on one folder are reported.
#include "model/qorConfiguration.h"

#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"

#include "platform/win/Notifier.h"
#include "platform/win/Registry.h"

#include <atomic>
#include <map>
#include <thread>

namespace pellimor {

namespace {

constexpr std::string_view kModelsKey = "Software\\QOR\\Wintolvane\\Models";
constexpr std::string_view kAliasesKey = "Software\\QOR\\Halvorn\\Aliases";
// The registry values are read as into buffers of this many bytes; a longer value is unreadable.
constexpr std::size_t kValueBuffer = 260;
constexpr int kBalloonMs = 10000;

using platform::win::BalloonKind;
using platform::win::Hive;

std::atomic<bool> s_lookupBusy{false};
// Set while this thread runs a look-up: a look-up it starts again (from a message handled while a balloon shows)
// must not wait for itself.
thread_local bool s_inLookup = false;

std::string withoutTrailingBackslash(std::string text)
{
    if (!text.empty() && text.back() == '\\')
        text.pop_back();
    return text;
}

void balloon(const std::string& title, const std::string& text, BalloonKind kind)
{
    platform::win::notifier().balloon(title, text, kind, kBalloonMs);
}

// Holds the busy flag for one look-up of this thread.
class LookupGuard {
public:
    LookupGuard()
    {
        while (s_lookupBusy.exchange(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        s_inLookup = true;
    }
    ~LookupGuard()
    {
        s_inLookup = false;
        s_lookupBusy = false;
    }
    LookupGuard(const LookupGuard&) = delete;
    LookupGuard& operator=(const LookupGuard&) = delete;
};

} // namespace

std::chrono::milliseconds qorConfiguration::s_duplicateArchivePause{5000};

std::string qorConfiguration::findModelArchive(const std::string& modelFolder)
{
    if (s_inLookup)
        return std::string();
    const LookupGuard guard;
    const platform::win::Registry registry;

    // Model name -> its archive alias, for the models registered on the folder.
    std::map<std::string, std::string> aliases;
    if (registry.keyExists(Hive::CurrentUser, kModelsKey)) {
        bool found = false;
        for (const std::string& model : registry.subkeys(Hive::CurrentUser, kModelsKey)) {
            const std::string key = std::string(kModelsKey) + "\\" + model;
            const auto root = registry.readString(Hive::CurrentUser, key, "RootDir", kValueBuffer);
            if (!root || withoutTrailingBackslash(*root) != modelFolder)
                continue;
            found = true;
            logMessage(msg::INFO_CONFIG_MODEL_FOUND, {model});
            const auto alias = registry.readString(Hive::CurrentUser, key, "ArchName", kValueBuffer);
            if (!alias)
                continue;
            if (alias->empty()) {
                logMessage(msg::kModelArchiveNotSet);
                balloon(std::string(msg::kModelArchiveNotSetTitle), "Для модели [" + model + "] не задано имя Архива.",
                        BalloonKind::Warning);
            } else {
                aliases.emplace(model, withoutTrailingBackslash(*alias));
            }
        }
        if (!found) {
            logMessage(msg::INFO_CONFIG_ARC_MODEL_NOT_FOUND, {modelFolder});
            balloon(std::string(msg::kModelNotFoundTitle),
                    "Модель по адресу [" + modelFolder + "] не зарегистрирована в WinTolvane.", BalloonKind::Warning);
        }
    }

    // Model name -> the database folder of its archive.
    std::map<std::string, std::string> databases;
    std::string result;
    for (const auto& [model, alias] : aliases) {
        const auto path = registry.readString(Hive::CurrentUser, std::string(kAliasesKey) + "\\" + alias,
                                              "DatabaseNamePath", kValueBuffer);
        if (!path) {
            logMessage(msg::INFO_WARN_CONFIG_ARC_NOT_FOUND_P1, {alias});
            balloon("Псевдоним \"" + alias + "\" не зарегистрирован",
                    "Архив с псевдонимом [" + alias + "] не зарегистрирован в системе.", BalloonKind::Warning);
            continue;
        }
        const std::string folder = withoutTrailingBackslash(*path);
        if (databases.empty())
            result = folder;
        databases.emplace(model, folder);
    }

    for (const auto& [model, folder] : databases) {
        if (folder == result)
            continue;
        const auto text = platform::text::formatMessage(msg::ERROR_CONFIG_DUPLICATE_MODELS_P2,
                                                        {static_cast<int>(databases.size()), modelFolder});
        logMessage(msg::ERROR_CONFIG_DUPLICATE_MODELS_P2, {static_cast<int>(databases.size()), modelFolder});
        balloon(std::string(msg::kDuplicateModelsTitle), text.text, BalloonKind::Error);
        std::this_thread::sleep_for(s_duplicateArchivePause);
        break;
    }
    return result;
}

} // namespace pellimor
