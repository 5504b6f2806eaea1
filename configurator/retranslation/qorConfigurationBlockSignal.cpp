// The telecontrol block and capture discretes of the retranslation directions: each direction learns the number of
// its block discrete and the node that holds it, and every such discrete must live on one controller.
#include "model/qorConfiguration.h"

#include "controller/ControllerHelpers.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "retranslation/Messages.h"

#include "platform/text/Text.h"

namespace pellimor {

namespace {

// The block discrete is the generated signal in slot 20 of the row's base number.
constexpr int kBlockSlot = 20;
constexpr int kFirstSlot = 41;

} // namespace

bool qorConfiguration::addRetranslationBlockSignal(qorController& controller, const _mapColumnPCell& row,
                                                   const std::string& directionId)
{
    const auto found = m_retranslations.find(platform::text::toLower(directionId));
    if (found == m_retranslations.end()) {
        addRowError(msg::ERROR_BLOCK_TU_BAD_ID_P1, {platform::text::toUpper(directionId)}, row);
        return false;
    }
    stRetranslation& d = found->second;
    bool accepted = true;
    if (!m_tuBlockController) {
        m_tuBlockController = &controller;
    } else if (m_tuBlockController != &controller) {
        accepted = false;
        addRowError(msg::kBlockDiscretsOnOneController, row);
    }
    if (d.m_nBlockTU == 0) {
        d.m_nBlockTU = row.getInteger("#signalglobalnum_base") + kBlockSlot - kFirstSlot;
        // The node row goes with the number it names: a second discrete of the direction changes neither.
        d.m_rowBlockTU = controller.nodeRow().deepCopy();
    } else {
        accepted = false;
        addRowError(msg::ERROR_BLOCK_TU_DISCRET_ALREADY_DEFINED, {directionId}, row);
    }
    return accepted;
}

} // namespace pellimor
