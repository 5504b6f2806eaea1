// Stand-ins until the standard dictionaries and the network checks land from their own branch.
#include "model/qorConfiguration.h"

namespace pellimor {

void qorConfiguration::createStandardDictionaries() {}

void qorConfiguration::checkSubnets(const _mapColumnPCell&) {}

bool rowHasAnyTag(const _mapColumnPCell& row, std::span<const stTagData> tags)
{
    for (const stTagData& tag : tags) {
        if (row.count(tag.name))
            return true;
    }
    return false;
}

} // namespace pellimor
