// An analog signal of NORIK: its value with flags, its four setpoints and its alarm, published in its service
// blocks. Its configuration, service block and expressions are kept here; the evaluation of its source and
// setpoints is the analog evaluation's.
#pragma once

#include "TSignal.h"

namespace norik {

class TAnalogSignal : public TSignal {
public:
    TAnalogSignal(DAppComp* owner, mainClass* main, const TBaseInitA& record, uint16_t rowIndex, uint16_t ordinal);

    int signalKind() const override { return 2; }
    uint16_t globalNumber() const override { return BaseInitA.A_GlobalNumber; }
    void evaluateInput(bool fromNotify, uint16_t word, const TTime* time) override;
    void writeStatus(const TTime* time) override;
    int currentState() const override { return 0; }
    void setManualState(int value) override;
    int isHandle() const override { return BaseInitA.A_Handle; }
    int isDoublePoint(bool) const override { return 0; }
    int isStateChanged() const override { return 0; }
    int setExpression(const std::string& text, int kind) override;
    void handleCommand(int direction, const TTime& time) override;
    void enterManual(int value, const TTime& time) override;
    void leaveManual() override;
    void process() override;
    void onAnalog(uint32_t number) override;
    void setRepair(uint16_t reason) override;
    void onEvent(uint32_t code, uint32_t period) override;
    void saveReserveImage();
    void restoreSaved();

    uint16_t statusWord() const;

    stAnalog analogExpression;
    int32_t expressionKind = 0;
    uint8_t isAlarmedOld = 0;
    uint16_t bagRowIndex;
    float isState = 0.0f;
    uint16_t undefValue = 0;
    uint8_t isLessDownAlarmBorder = 0;
    uint8_t isLessDownBorder = 0;
    uint8_t isOverUpBorder = 0;
    uint8_t isOverUpAlarmBorder = 0;
    uint8_t isDefaultSetpoints = 1;
    float default_LAlarmBorder = 0.0f;
    float default_LWarningBorder = 0.0f;
    float default_HWarningBorder = 0.0f;
    float default_HAlarmBorder = 0.0f;

protected:
    void onSourceInput(uint32_t, uint16_t, const TTime&) override {}

private:
    // The configured setpoints return when all four current ones are 0; the current ones are published.
    void writeSetpoints();
    // The value, and the value with its manual and repair flags (or the flags of the undefined source).
    void writeValue();
    // Reads the source record; false when the evaluation ends without the alarm step.
    bool evaluateSource();
    bool evaluateExpression();
    void checkBorders(const TTime& now);
    void followManualFlag(uint16_t flags);
};

} // namespace norik
