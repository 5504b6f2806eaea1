// Where the posters of the operator workstation's display schemes come from: the SVG view library reads them from
// the project's SVG folder. The program installs the library's reader at start-up; tests install fixed lists.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace pellimor {

struct stPoster {
    std::string name;
    std::int32_t index = 0;
};

class PosterSource {
public:
    virtual ~PosterSource() = default;
    // The posters of the folder in the library's order; throws when the library call fails.
    virtual std::vector<stPoster> list(const std::string& svgFolder) = 0;
};

// The installed source, or null; not owned.
PosterSource* posterSource();
// Installs `source` (not owned; null removes it) and returns the previous one.
PosterSource* setPosterSource(PosterSource* source);

// How long a run pauses after a poster balloon so that the user can read it (tests set 0).
std::chrono::milliseconds posterBalloonPause();
void setPosterBalloonPause(std::chrono::milliseconds pause);

} // namespace pellimor
