// Runs a parsed scenario: builds the runtime from its setup, loads the module, carries out the steps and reports
// every check that does not hold.
#pragma once

#include "platform/kelmar/Scenario.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kelmar {

struct RunSettings {
    std::vector<std::string> moduleDirs; // where a module given by name is looked for (NAME.so)
    std::string modulePath;              // overrides the scenario's module when not empty
    std::chrono::milliseconds settleTimeout{10000};
    std::function<void(const Record&)> sink; // sees every journal record as it is made
    std::ostream* report = nullptr;          // failed checks and errors; null: standard error
};

// 0: every check held; 1: a check failed; 2: the scenario could not run.
int runScenario(const Scenario& scenario, const RunSettings& settings);

// Where a module named in a scenario is: a path (with '/') relative to `base`, else NAME.so (or NAME when it ends
// in .so) in the first of `dirs` that has it. Empty when not found.
std::string resolveModule(const std::string& module, const std::string& base, const std::vector<std::string>& dirs);

} // namespace kelmar
