// The client code under which a retranslation direction is known in the dictionaries document: the network address
// of the controller that carries it, the number of its line among the controller's lines of the same protocol and
// the task id of the protocol's component.
#pragma once

#include <cstdint>

namespace pellimor {

// ((address & 0xFFFF) << 16) | (taskId & 0x87FF) | ((lineInstance & 0xF) << 11), with bit 15 cleared.
constexpr std::uint32_t retranslationClientCode(int address, int taskId, int lineInstance)
{
    const std::uint32_t code = ((static_cast<std::uint32_t>(address) & 0xFFFFu) << 16) |
                               (static_cast<std::uint32_t>(taskId) & 0x87FFu) |
                               ((static_cast<std::uint32_t>(lineInstance) & 0xFu) << 11);
    return code & ~0x8000u;
}

} // namespace pellimor
