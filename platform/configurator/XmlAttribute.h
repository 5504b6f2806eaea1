// Reading an attribute of a libxml2 element as text, for the stand-in's readers of the documents it is given.
#pragma once

#include <libxml/tree.h>

#include <string>

namespace platform::configurator {

// The attribute's value; empty when the element has no such attribute.
inline std::string xmlAttribute(const xmlNode* element, const char* name)
{
    xmlChar* raw = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(name));
    if (raw == nullptr)
        return {};
    std::string value = reinterpret_cast<const char*>(raw);
    xmlFree(raw);
    return value;
}

} // namespace platform::configurator
