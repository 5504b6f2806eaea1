// Runs kelmar-host on a scenario of tests/fixtures/kelmar/ with the built modules, as a separate process.
#pragma once

#include "TestSupport.h"

#include <string>
#include <vector>

namespace modulestest {

inline testsupport::CommandResult runScenario(const std::string& scenario, std::vector<std::string> extra = {})
{
    std::vector<std::string> argv{KELMAR_HOST, "--module-dir", MODULE_DIR, "--module-dir", TEST_MODULE_DIR};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(testsupport::fixturePath("kelmar/" + scenario).string());
    return testsupport::runCommand(argv);
}

} // namespace modulestest
