// A 64-bit mask of attributes on an object, each bit held for the length of one scope by a DLifeTimeFlag. The
// controller's table writer reads the attributes of ContrAttributes to change what one append does.
#pragma once

#include <cstdint>

namespace pellimor {

// Attributes of a controller's table writer, by bit number.
enum ContrAttributes : int {
    caStopAtTable = 0,    // stop once the numbered table exists; store no row
    caStopAtInstance = 1, // stop once the component instance exists; no table, no row
    caSkipEqualRow = 2,   // store no row equal to one the numbered table holds
    caFirstRowOnly = 3,   // store the row only while the numbered table is empty
    caPrepend = 4,        // insert at the front of the table instead of the end
};

template <class Attribute> class qorAttributeHelper {
public:
    bool hasAttribute(Attribute attribute) const
    {
        return attribute >= 0 && attribute < 64 && (m_attributes >> attribute) & 1u;
    }

    std::uint64_t m_attributes = 0;
};

// Sets a bit of a mask while it lives and clears it when it goes, whether the bit was set before or not; bit
// numbers of 64 and more are ignored.
class DLifeTimeFlag {
public:
    DLifeTimeFlag(std::uint64_t& mask, int bit) : m_mask(mask), m_bit(bit), m_armed(bit >= 0 && bit < 64)
    {
        if (m_armed)
            m_mask |= std::uint64_t{1} << m_bit;
    }
    ~DLifeTimeFlag()
    {
        if (m_armed)
            m_mask &= ~(std::uint64_t{1} << m_bit);
    }
    DLifeTimeFlag(const DLifeTimeFlag&) = delete;
    DLifeTimeFlag& operator=(const DLifeTimeFlag&) = delete;

private:
    std::uint64_t& m_mask;
    int m_bit;
    bool m_armed;
};

} // namespace pellimor
