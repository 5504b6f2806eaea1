// The line of the maker's own bus, as slave, master or balanced partner. Its devices are the controller's own
// modules, operator consoles, mini operator panels and other controllers on the bus; the line attaches each to its
// runtime component ("BUS-driver", "Display", "Dorvik", "NetLevel").
#pragma once

#include "lines/qorInterface.h"

namespace pellimor {

class intfQOR : public qorInterface {
public:
    intfQOR(qorController* owner, _mapColumnPCell& row);

    std::uint32_t getTypeCode() const override;
    void finishLine() override;
    qorDevice* createDevice(_mapColumnPCell& row) override;
    void processDevice(_mapColumnPCell& row) override;

private:
    void processBusController(_mapColumnPCell& row);
    void processConsole(_mapColumnPCell& row);
    // False when the row's processing ends with it (a Dorvik panel).
    bool processModule(_mapColumnPCell& row, qorDevice* device);
};

} // namespace pellimor
