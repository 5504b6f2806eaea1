// The posters an operator hangs on equipment in the workstation's display schemes: one discrete per valid poster on
// the operator station (its states named by the dictionary "Posters"), archived and published to the main node and
// to every local KVR node. Invalid and repeated posters are logged, skipped and summed up in one balloon.
#include "controller/qorController.h"

#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"
#include "model/qorConfiguration.h"
#include "signals/PosterSource.h"

#include "platform/text/Numbers.h"
#include "platform/win/Folders.h"
#include "platform/win/Notifier.h"
#include "platform/win/Paths.h"

#include <set>
#include <stdexcept>
#include <thread>

namespace pellimor {

namespace {

// Together with the base below, this bounds the poster numbers to 99850 through 99899, just under
// the user-action signal 99900. Raising it would run into that number.
constexpr int kMaxPosterIndex = 50;
// Added to an index that starts at 1, so the first poster gets 99850.
constexpr int kPosterSignalBase = 99849;
constexpr int kPosterArchiveGroup = 1;
constexpr int kBalloonTimeoutMs = 30000;

// Blocks the calling thread for the configured pause after showing the balloon.
void showErrorBalloon(const std::string& title, const std::string& text)
{
    platform::win::notifier().balloon(title, text, platform::win::BalloonKind::Error, kBalloonTimeoutMs);
    std::this_thread::sleep_for(posterBalloonPause());
}

} // namespace

// Works only for a controller that came from the workbook, and only when a project folder is set.
// Posters are checked one by one, and a rejected one does not stop the rest.
void qorController::appendPosters()
{
    const std::string folder = workstationProjectPath;
    if (m_origin != kOriginWorkbook || folder.empty())
        return;

    const std::filesystem::path svg = platform::win::joinPath(folder, "SVG");
    if (!platform::win::folderExists(svg)) {
        // The folder itself may exist without the SVG subfolder, which is reported as a wrong
        // project folder rather than a missing one.
        const std::string message = platform::win::folderExists(platform::win::toPath(folder))
                                        ? "Некорректная папка \"Проекта АРМ'а\""
                                        : "Не найдена папка \"Проекта АРМ'а\"";
        platform::win::notifier().balloon(message, folder, platform::win::BalloonKind::Error, kBalloonTimeoutMs);
        logError(kStatusProblem, "ОШИБКА!!!   " + message + "=   " + folder);
        std::this_thread::sleep_for(posterBalloonPause());
        return;
    }

    // The flags only remember which kinds of error occurred. Details go to the log for each
    // poster, and the user sees one balloon at the end.
    bool badIndex = false;
    bool repeatedIndex = false;
    bool repeatedName = false;
    try {
        PosterSource* source = posterSource();
        // A missing source is thrown so that it ends in the same handler as a failing list call.
        if (!source)
            throw std::runtime_error("no poster source");
        // The complete list is read before the first signal is registered, so a failure here
        // leaves no posters behind.
        const std::vector<stPoster> posters = source->list(svg.string());

        const _mapColumnPCell catalogueRow = makeBaseClientSourceRow("521", "_commandWrite");
        const std::list<qorController*> localNodes = m_configuration->getLocalNodes();

        std::set<std::string, std::less<>> names;
        std::set<std::int32_t> indexes;
        for (const stPoster& poster : posters) {
            const std::string index = platform::text::formatInt(poster.index);
            // The range is checked before the name is recorded, so a poster with a bad index does
            // not occupy its name.
            if (poster.index < 1 || poster.index > kMaxPosterIndex) {
                if (poster.index == 0)
                    logError(kStatusProblem, "ОШИБКА!!!   Не задан индекс Плаката  =   \"" + poster.name + "\".");
                else
                    logError(kStatusProblem, "ОШИБКА!!!   Некорретный индекс Плаката  <\"" + poster.name +
                                                 "\">  =   \"" + index + "\".");
                badIndex = true;
                continue;
            }
            // The name is taken even if the index is then refused. With A at 3, B at 3 and another
            // B at 4, the second is dropped for its index and the third for its name.
            if (!names.insert(poster.name).second) {
                logError(kStatusProblem, "ОШИБКА!!!   Плакат с именем  \"" + poster.name + "\"  уже используется.");
                repeatedName = true;
                continue;
            }
            if (!indexes.insert(poster.index).second) {
                logError(kStatusProblem, "ОШИБКА!!!   Плакат с Индексом  \"" + index + "\"  уже используется.  (\"" +
                                             poster.name + "\")");
                repeatedIndex = true;
                continue;
            }

            // Index 7 gives 99856. Unique indexes are what keep these numbers unique.
            const int number = poster.index + kPosterSignalBase;
            _mapColumnPCell signal = nodeRow().emptyCopy();
            signal.setValue("#signal_type", std::string("BI"));
            signal.setValue("#signal_name", "Плакат  \"" + poster.name + "\"");
            signal.setValue("#signal_globalnum", number);
            registerSignal(signal);
            // Archiving works on a copy, so the row published to the clients below stays as
            // registered.
            _mapColumnPCell archived = signal.deepCopy();
            appendArchiveRecord(archived, kPosterArchiveGroup);
            m_configuration->addDictionaryObject(static_cast<std::uint32_t>(number), "Posters", 0, false, {});

            std::list<qorController*> clients = localNodes;
            // The main node is put in front of the local ones. It may be null, hence the check
            // inside the loop.
            clients.push_front(m_configuration->m_defaultController);
            for (qorController* client : clients) {
                if (!client)
                    continue;
                _mapColumnPCell source = catalogueRow.deepCopy();
                client->addToBaseClientCatalog(source, signal, 0);
            }
        }
    } catch (const std::exception&) {
        // Any standard exception from the block above ends here, not just one from the list call.
        // Posters already registered stay, and the summary balloon is not shown.
        logError(kStatusProblem, "Ошибка при вызове метода \"getPostersList2\" из библиотеки 'qorSvgProxy.dll'.");
        return;
    }

    std::string text;
    if (badIndex)
        text += "Обнаружены некорретные Индексы\n\n";
    if (repeatedIndex)
        text += "Обнаружены повторные Индексы\n\n";
    if (repeatedName)
        text += "Обнаружены повторные Имена\n\n";
    if (text.empty())
        return;
    // Each part ends with two line breaks, and the last pair is cut off. The check for an empty
    // text above keeps the subtraction from wrapping around.
    text.erase(text.size() - 2);
    showErrorBalloon("Ошибки в \"Плакатах\"", text);
}

} // namespace pellimor
