// kelmar-host's scenario reader: a scenario text with every statement, BAG rows and record pattern it knows. The
// folder that "include" and relative paths resolve against is an empty private one.
#include "FuzzInput.h"

#include "platform/kelmar/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    auto scenario = kelmar::parseScenarioText(std::string(fuzz::bytesOf(data, size)), "fuzz.ksc",
                                              fuzz::scratchFolder().string(), error);
    (void)scenario;
    return 0;
}
