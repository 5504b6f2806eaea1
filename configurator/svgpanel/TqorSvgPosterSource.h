// The posters of an SVG folder as the SVG view library lists them, for the operator station's poster signals.
#pragma once

#include "signals/PosterSource.h"

namespace pellimor::svgpanel {

class TqorSvgPosterSource : public PosterSource {
public:
    // The library's list in its order; the library's memory is released before returning.
    std::vector<stPoster> list(const std::string& svgFolder) override;
};

} // namespace pellimor::svgpanel
