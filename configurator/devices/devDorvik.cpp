/*
 * Turns signal and command rows into numbered panel parameters and writes them out in two forms.
 * Every parameter passes through addParameter, which keeps the numbers unique, stores the row and
 * appends the table record at once. The XML description is built from the stored rows only in
 * writeConfig, so signals and commands must be added before it runs.
 */
#include "devices/devDorvik.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerFiles.h"
#include "controller/qorController.h"
#include "devices/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"
#include "xml/PanelParamsXml.h"
#include "xml/XMLDocument.h"

namespace pellimor {

namespace {

bool isAnalogType(const std::string& type)
{
    return type == "AI" || type == "AO";
}

} // namespace

devDorvik::devDorvik(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : devSAB16(controller, line, row)
{
}

// Parameter numbers are the global base shifted by +1 - 41: a discrete with base 41 becomes
// parameter 1, one with base 50 becomes 10. Analogs take their number from their own base column.
void devDorvik::addSignal(const _mapColumnPCell& signal)
{
    const std::string type = signal.getText("#signal_type");
    double base = 0;
    if (type == "BI" || type == "BO")
        base = signal.getNumber("#signalglobalnum_base") + 1 - 41;
    else if (isAnalogType(type))
        base = signal.getNumber("#signalglobalnum_base_a") + 1 - 41;
    const int number = static_cast<int>(base);
    _mapColumnPCell first = signal.deepCopy();
    first.setValue("#signal_globalnum", number);
    // A number already given in the row wins over the derived one.
    if (!first.count("#dorvik_param"))
        first.setValue("#dorvik_param", number);
    addParameter(first);
    // An analog also yields a discrete parameter, numbered from the discrete base. The copy
    // carries the analog's type and both numbers, so all three cells are overwritten, even a
    // number given in the row.
    if (isAnalogType(type)) {
        const int discrete = static_cast<int>(signal.getNumber("#signalglobalnum_base") + 1 - 41);
        _mapColumnPCell second = first.deepCopy();
        second.setValue("#signal_type", std::string("BI"));
        second.setValue("#signal_globalnum", discrete);
        second.setValue("#dorvik_param", discrete);
        addParameter(second);
    }
}

void devDorvik::addCommand(const _mapColumnPCell& command)
{
    if (command.getText("#signal_type") != "BI")
        return;
    // The same shift with offset 15: base 41 gives parameter 15.
    const int number = static_cast<int>(command.getNumber("#signalglobalnum_base") + 15 - 41);
    _mapColumnPCell parameter = command.deepCopy();
    parameter.setValue("#signal_globalnum", number);
    parameter.setValue("#dorvik_param", number);
    addParameter(parameter);
}

void devDorvik::addParameter(const _mapColumnPCell& parameterRow)
{
    const int number = parameterRow.getInt32("#dorvik_param");
    // The first row keeps the number. A later one is reported with the panel text of the holder
    // and reaches neither the map nor the table.
    if (const auto used = m_parameters.find(number); used != m_parameters.end()) {
        addRowError(msg::ERROR_DORVIK_PARAM_EXIST, {number, used->second.getText("#dorvik")}, parameterRow);
        return;
    }
    m_parameters.emplace(number, parameterRow);
    _mapColumnPCell table = parameterRow.deepCopy();
    const std::string type = parameterRow.getText("#signal_type");
    // Only the table copy gets the numeric type code. The stored row keeps its text type, which
    // parametersDocument still needs to tell analogs apart.
    table.setValue("#signal_type", std::string(type == "BI" || type == "BO" ? "0" : "1"));
    if (m_controller)
        m_controller->appendTableRecord(tables::Dorvik_ParmIN, table, 1, m_panelIndex);
}

std::string devDorvik::parametersDocument() const
{
    const std::shared_ptr<IXMLparamsType> params = newParamsDocument();
    params->ownerDocument()->setEncoding("windows-1251");
    // The map yields the parameters in ascending number order, whatever order the rows arrived in.
    for (const auto& [number, stored] : m_parameters) {
        const std::shared_ptr<IXMLparamType> param = params->add();
        param->set_id(number);
        param->set_type(5);
        param->set_min("");
        param->set_max("");
        param->set_npoints(0);
        if (isAnalogType(stored.getText("#signal_type"))) {
            param->set_type(10);
            param->set_npoints(2);
        }
        if (stored.count(special::Signal_HaveCommand->name)) {
            const std::shared_ptr<IXMLenumType> on = param->add();
            on->set_text("Включить КА");
            on->set_i(1);
            const std::shared_ptr<IXMLenumType> off = param->add();
            off->set_text("Отключить КА");
            off->set_i(0);
        }
    }
    return params->ownerDocument()->saveToString();
}

void devDorvik::writeConfig()
{
    devSAB16::writeConfig();
    const std::string name =
        "Dorvik" + std::to_string(static_cast<int>(row().getNumber("#module_num"))) + "\\signals.xml";
    // Two panels with one module number would share a file: the second is reported rather than silently lost.
    if (!m_controller)
        return;
    if (findControllerFile(name, *m_controller))
        addRowError(msg::kDorvikFileTaken, {name}, row());
    else
        addControllerFile(name, *m_controller, parametersDocument());
}

} // namespace pellimor
