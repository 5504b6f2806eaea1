// The line of a controller's GPS receiver board, the controller's own time source. The workbook describes only the
// line; the line makes the row of its receiver once all rows are read, at the highest free address, and the
// receiver's link signal takes the global number a signal row gave it.
#pragma once

#include "lines/qorInterface.h"

namespace pellimor {

class intfGPS : public qorInterface {
public:
    intfGPS(qorController* owner, _mapColumnPCell& row);

    std::uint32_t getTypeCode() const override { return linetype::kGps; }
    void checkRole(int checkCode) override;
    // Makes and processes the receiver's row; the devices write no configuration of their own.
    void finishLine() override;
    qorDevice* createDevice(_mapColumnPCell& row) override;
    void processDevice(_mapColumnPCell& row) override;
    int gpsLinkSignalNumber() const override { return m_linkSignalNumber; }

    // Keeps the global number of the receiver's link signal; the first number other than 0 wins.
    void setLinkSignal(int number);

    int m_linkSignalNumber = 0;
};

} // namespace pellimor
