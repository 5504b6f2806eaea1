#include "TGeneralAlarm.h"

#include "DExprParser.h"

namespace norik {

TGeneralAlarm::TGeneralAlarm(mainClass* main, uint16_t alarmClass, uint16_t nodeNumber)
    : classNumber(alarmClass), m(main), output(1050u * nodeNumber - 1048u + alarmClass)
{
    DiscretWrite(output, kDefined);
}

void TGeneralAlarm::applyRow(const TAlarmInit& init)
{
    row = init;
    configured = 1;
    output = init.AlarmDiscret;
    expressionParsed =
        static_cast<uint8_t>(DExprParser::instance().parseDiscret(fieldText(init.AlarmString), expression, false));
}

} // namespace norik
