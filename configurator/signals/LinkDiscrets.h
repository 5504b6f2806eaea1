// Numbers of the link-state discretes: the discrete that tells whether a node can reach another node.
#pragma once

namespace pellimor {

// The first number of node a's block of 1050 signal numbers, which is its link-state discrete.
inline constexpr int linkDiscretNumber(int address)
{
    return 1050 * address - 1049;
}

// The link discrete of a node reached through the link-controller arrangement.
inline constexpr int arrangedLinkDiscretNumber(int address)
{
    return address + 95950;
}

} // namespace pellimor
