// One retranslation direction of the Signals sheet: a target to which signals are retranslated to an upper level,
// with the six column families that describe it (common address, object address of signals and of telecontrol,
// telecontrol notification, type, aperture) and the rows the retranslation builder sorts into it. The header scan
// of the Signals sheet makes one record per direction; the retranslation builder fills and reads the rest.
#pragma once

#include "kernel/mapColumnPCell.h"
#include "kernel/stTagData.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace pellimor {

// One deferred error of the retranslation builder: a copy of the offending row and the message (empty when it could
// not be formatted). `anyIecLine` marks an error filed under the three-byte IEC code that holds for every IEC line
// (a common address or a duplicate), so that a direction served only by two-byte IEC lines shows it too.
struct errStruct {
    _mapColumnPCell row;
    std::string text;
    bool anyIecLine = false;
};

// The prefixes of the six column families, in the order the header scan tests them. A column's code is the
// prefix followed by the direction's name.
namespace retrfamily {
inline constexpr std::string_view SignCA = "#retr_sign_ca_";
inline constexpr std::string_view SignIOA = "#retr_sign_ioa_";
inline constexpr std::string_view TuIOA = "#retr_tu_ioa_";
inline constexpr std::string_view OpovTU = "#retr_opov_tu_";
inline constexpr std::string_view Type = "#retr_type_";
inline constexpr std::string_view Aperture = "#retr_aperture_";
inline constexpr std::array<std::string_view, 6> prefixes = {SignCA, SignIOA, TuIOA, OpovTU, Type, Aperture};
} // namespace retrfamily

struct stRetranslation {
    // name: the direction's name as the header writes it; key: its lower-case form, the key of the model's map.
    stRetranslation(std::string name, std::string_view key);

    // The family tag of family `family` (0..5, the order of retrfamily::prefixes).
    stTagData& familyTag(std::size_t family);
    const stTagData& familyTag(std::size_t family) const;

    std::string m_strName;
    std::int32_t m_nBlockTU = 0;
    _mapColumnPCell m_rowBlockTU;
    stTagData m_tagSignCA;
    stTagData m_tagSignIOA;
    stTagData m_tagTuCA; // bears the code of m_tagSignCA and never gets a column of its own
    stTagData m_tagTuIOA;
    stTagData m_tagOpovCA; // bears the code of m_tagSignCA and never gets a column of its own
    stTagData m_tagOpovTU;
    stTagData m_tagType;
    stTagData m_tagAperture;
    std::list<_mapColumnPCell> m_lstTS;
    std::list<_mapColumnPCell> m_lstTI;
    std::list<_mapColumnPCell> m_lstTU;
    std::list<_mapColumnPCell> m_lstOpovTU;
    _mapColumnPCell m_rowCaptureTU;
    std::map<std::int32_t, std::list<errStruct>> m_mapErrors;
    std::set<std::int32_t> m_setLineKinds;
    std::set<std::int32_t> m_setCA;
    // Sheet rows whose common address has been refused for this direction (a number no int holds, or one below
    // 1): the signal's other objects under that address say no more of it.
    std::set<std::int32_t> m_setRefusedCA;
    std::set<std::int32_t> m_setAist;
    std::map<std::int32_t, std::map<std::int32_t, std::map<std::int32_t, _mapColumnPCell>>> m_mapRows;
};

// The directions of a workbook by key (lower-case name), in code-unit order of the keys.
using _mapRetranslations = std::map<std::string, stRetranslation, std::less<>>;

} // namespace pellimor
