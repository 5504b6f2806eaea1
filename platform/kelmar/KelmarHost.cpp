// kelmar-host: runs a task module the way the controller's runtime does, driven by a scenario file, and prints
// the journal of what the module did. See Scenario.h for the file format.
#include "platform/kelmar/ScenarioRunner.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

// The stream is a parameter because --help prints to standard output, while misuse prints to
// standard error and exits with 2.
void usage(std::ostream& out)
{
    out << "usage: kelmar-host [options] SCENARIO\n"
           "  --module-dir DIR    where modules named in scenarios are looked for (repeatable; also the\n"
           "                      folders of $KELMAR_MODULE_DIR, separated by ':')\n"
           "  --module PATH       the module to load, whatever the scenario names\n"
           "  --journal FILE      write the journal to FILE instead of standard output\n"
           "  --quiet             do not write the journal\n"
           "  --settle-timeout MS how long (real time) the task may take to come to a wait (default 10000)\n"
           "Exit status: 0 every check held, 1 a check failed, 2 the scenario could not run.\n";
}

} // namespace

int main(int argc, char** argv)
{
    // A module's send to a peer that went away must fail with EPIPE, not end the whole host.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    kelmar::RunSettings settings;
    std::string scenarioPath;
    std::string journalPath;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Fetches the current option's value and advances i, so the loop does not see that value
        // as an argument of its own. The next argument is taken whatever it looks like, even with
        // a leading dash. When there is none, the process exits here with 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "kelmar-host: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--module-dir") {
            settings.moduleDirs.push_back(value());
        } else if (arg == "--module") {
            settings.modulePath = value();
        } else if (arg == "--journal") {
            journalPath = value();
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--settle-timeout") {
            char* end = nullptr;
            // Kept in a named string because end points into it and is read after strtol returns.
            std::string text = value();
            long ms = std::strtol(text.c_str(), &end, 10);
            // Trailing characters and non-positive numbers are refused: "500ms" stops at the m,
            // and an empty value parses as 0.
            if (*end || ms <= 0) {
                std::cerr << "kelmar-host: --settle-timeout takes milliseconds\n";
                return 2;
            }
            settings.settleTimeout = std::chrono::milliseconds(ms);
        } else if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "kelmar-host: unknown option " << arg << "\n";
            usage(std::cerr);
            return 2;
        } else if (scenarioPath.empty()) {
            scenarioPath = arg;
        } else {
            std::cerr << "kelmar-host: one scenario at a time\n";
            return 2;
        }
    }
    if (scenarioPath.empty()) {
        usage(std::cerr);
        return 2;
    }
    // Added after the command line has been read, so these folders follow the --module-dir ones in
    // the list.
    if (const char* dirs = std::getenv("KELMAR_MODULE_DIR")) {
        std::string all = dirs;
        // Splits at colons and drops empty parts: "a::b" gives a and b. Once no colon is left,
        // start is set past the end, which stops the loop.
        for (size_t start = 0; start <= all.size();) {
            size_t colon = all.find(':', start);
            std::string dir = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!dir.empty())
                settings.moduleDirs.push_back(dir);
            start = colon == std::string::npos ? all.size() + 1 : colon + 1;
        }
    }

    std::string error;
    // Parsed before the journal is opened, so a scenario that cannot be read leaves an existing
    // journal file untouched.
    auto scenario = kelmar::parseScenarioFile(scenarioPath, error);
    if (!scenario) {
        std::cerr << error << "\n";
        return 2;
    }

    // Declared outside the block below because the sink keeps a pointer to it for the whole run.
    std::ofstream journalFile;
    // Each record goes out as it is made, also into a pipe: a peer that talks to the module watches for them.
    std::cout << std::unitbuf;
    std::ostream* journal = quiet ? nullptr : &std::cout;
    if (!journalPath.empty()) {
        // An earlier journal at this path is discarded. Unlike standard output, this stream is not
        // set to flush after each record.
        journalFile.open(journalPath, std::ios::trunc);
        if (!journalFile) {
            std::cerr << "kelmar-host: cannot write " << journalPath << ": " << std::strerror(errno) << "\n";
            return 2;
        }
        journal = &journalFile;
    }
    // The pointer is captured by value. Without a journal the sink stays as RunSettings made it.
    if (journal)
        settings.sink = [journal](const kelmar::Record& record) { *journal << kelmar::formatLine(record) << "\n"; };
    int code = kelmar::runScenario(*scenario, settings);
    std::cout.flush();
    if (journalFile.is_open())
        journalFile.close();
    return code;
}
