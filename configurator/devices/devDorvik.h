// The mini operator panel DORVIK on the maker's own bus. Each numbered parameter of the panel is bound to one signal
// or command row of the controller; the panel appends a "Dorvik"/"ParmIN" row per parameter and, when its line is
// finished, files its parameter description "Dorvik<module number>\signals.xml" among the controller's files. As a
// module it is a discrete input/output module like SAB16.
#pragma once

#include "devices/devSAB16.h"

#include <map>

namespace pellimor {

class devDorvik : public devSAB16 {
public:
    devDorvik(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    std::uint32_t getKindCode() const override { return devkind::kDorvik; }
    void writeConfig() override;

    // A signal row whose "#dorvik" list names the panel.
    void addSignal(const _mapColumnPCell& row);
    // A control-group command row whose "#dorvik" list names the panel (not the inherited channel binding).
    void addCommand(const _mapColumnPCell& row);
    using devSAB16::addCommand;
    void addParameter(const _mapColumnPCell& row);
    // The parameter description document, Windows-1251 XML.
    std::string parametersDocument() const;

    int m_panelIndex = 0;
    std::map<int, _mapColumnPCell> m_parameters; // parameter number -> copy of its row
};

} // namespace pellimor
