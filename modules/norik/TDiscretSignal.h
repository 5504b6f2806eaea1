// A discrete signal of NORIK: turns its source discretes into a state, an undefined flag, a double-point state and
// an alarm, per tact and on every change, and publishes them in its service block.
#pragma once

#include "TSignal.h"

namespace norik {

class TDiscretSignal : public TSignal {
public:
    // Double-point states (dwRetrDPState).
    enum : int32_t { DP_00 = 0, DP_OFF = 1, DP_ON = 2, DP_11 = 3, DP_UNDEFINED = 0x8000 };

    // Creates the signal from its configuration row: index in the table, ordinal among all signals.
    TDiscretSignal(DAppComp* owner, mainClass* main, const TBaseInitD& record, uint16_t rowIndex, uint16_t ordinal);

    int signalKind() const override { return 1; }
    uint16_t globalNumber() const override { return BaseInitD.D_GlobalNumber; }
    void evaluateInput(bool fromNotify, uint16_t word, const TTime* time) override;
    void writeStatus(const TTime* time) override;
    int currentState() const override { return isState; }
    void setManualState(int value) override;
    int isHandle() const override { return BaseInitD.D_Handle; }
    int isDoublePoint(bool configOnly) const override;
    int isStateChanged() const override;
    void writeDisplayState() override;
    void checkAlarm(uint32_t source) override;
    int setExpression(const std::string& text, int kind) override;
    void applyExtraParam(const TSignalExtraParam& record) override;
    void handleCommand(int direction, const TTime& time) override;
    void enterManual(int value, const TTime& time) override;
    void leaveManual() override;
    void acknowledge() override;
    // Writes the signal's saved records into the current images of their parameter files.
    void saveReserveImage();
    // Takes the records restored at start for this signal's number.
    void restoreSaved();

    void process() override;
    void onEvent(uint32_t code, uint32_t period) override;

    // The state text "0/1": the source codes that mean 0 and 1; "1/2" and "2/1" make a coded double point.
    // False for a text that is none of these (the caller keeps the defaults).
    static bool readStateText(const std::string& text, uint16_t& state0, uint16_t& state1, bool& doublePoint);
    uint16_t statusWord() const;
    // A double point standing in 00 or 11.
    bool isIntermediate() const { return isDoublePoint(false) && (dwRetrDPState == DP_00 || dwRetrDPState == DP_11); }

    stDiscret genSignal;
    int genKind = 0; // the expression kind of genSignal: 3 (signal references) or 5 (runtime numbers)
    uint16_t bagRowIndex;
    uint8_t isState = 0;
    uint32_t tact = 0;
    uint16_t valueOfState_0 = 0;
    uint16_t valueOfState_1 = 1;
    int32_t TimeoutDP_00 = 5;
    int32_t TimeoutDP_11 = 5;
    uint16_t isKvit_Signal = 0;
    uint16_t dwKvitValue = 0;
    uint8_t isWorkAsDP = 0;
    TTime lastDPUndefTime{0, 0};
    uint8_t isLastDPUndef = 0;
    int32_t dwRetrDPState = DP_UNDEFINED;
    int32_t prevRetrDPState = DP_UNDEFINED;
    // Paired-input retranslation (extra parameter 40).
    int16_t pairState = static_cast<int16_t>(0x8000);
    int16_t pairPrevState = static_cast<int16_t>(0x8000);
    uint32_t pairStamp = 0; // 0: not configured
    uint16_t pairOutputCode = 0;
    uint16_t priority = 0xFFFF;

protected:
    void onSourceInput(uint32_t number, uint16_t word, const TTime& time) override;
    void onPairedInput(uint32_t number, uint16_t word) override;

private:
    void evaluateGeneralized();
    void evaluateGspStatus(uint16_t word);
    void evaluateTwoInputs();
    void evaluateCoded(uint16_t word, const TTime& eventTime);
    // 00 or 11 on the inputs: after the time-out of that state it becomes the double point's state.
    void holdIntermediate(bool zeroZero, const TTime& eventTime, uint32_t source);
    bool intermediateTimedOut(bool zeroZero) const;
    void writeAlarmWord(bool doublePointRaise);
    void writePairSupervision();
    void stampChange(uint8_t newState);
    // The manual value of the signal becomes `value`, with its alarm check.
    void takeManualValue(int value);
};

} // namespace norik
