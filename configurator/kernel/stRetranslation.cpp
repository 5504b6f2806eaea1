/*
 * Composes a direction's column tags from the family prefixes and its key, and maps a family index
 * to the member holding that tag. familyTag hands out the member itself, so a column number
 * written through it stays in the record.
 */
#include "kernel/stRetranslation.h"

namespace pellimor {

namespace {

// Prefix "#retr_type_" with key "north" gives "#retr_type_north", with column -1.
stTagData familyTagOf(std::string_view prefix, std::string_view key)
{
    std::string code(prefix);
    code += key;
    return stTagData::withNumber(code, -1);
}

} // namespace

stRetranslation::stRetranslation(std::string name, std::string_view key)
    : m_strName(std::move(name)), m_tagSignCA(familyTagOf(retrfamily::SignCA, key)),
      m_tagSignIOA(familyTagOf(retrfamily::SignIOA, key)), m_tagTuCA(familyTagOf(retrfamily::SignCA, key)),
      m_tagTuIOA(familyTagOf(retrfamily::TuIOA, key)), m_tagOpovCA(familyTagOf(retrfamily::SignCA, key)),
      m_tagOpovTU(familyTagOf(retrfamily::OpovTU, key)), m_tagType(familyTagOf(retrfamily::Type, key)),
      m_tagAperture(familyTagOf(retrfamily::Aperture, key))
{
}

stTagData& stRetranslation::familyTag(std::size_t family)
{
    return const_cast<stTagData&>(static_cast<const stRetranslation&>(*this).familyTag(family));
}

const stTagData& stRetranslation::familyTag(std::size_t family) const
{
    // The cases must keep the order of retrfamily::prefixes; m_tagTuCA and m_tagOpovCA have no
    // index.
    switch (family) {
    case 0:
        return m_tagSignCA;
    case 1:
        return m_tagSignIOA;
    case 2:
        return m_tagTuIOA;
    case 3:
        return m_tagOpovTU;
    case 4:
        return m_tagType;
    default:
        return m_tagAperture;
    }
}

} // namespace pellimor
