// The types of the SVG view library's interface (qorsvgproxy.h): the trees it hands over, the property catalogue's
// entries and the callbacks it calls. Apart from the interface, so that the library's own units use the types
// without seeing the calls that are made of them.
#pragma once

#include <cstdint>

extern "C" {

// One element of the document tree (an SVG element of a known kind, SvgNodeKinds.def).
struct TqorSvgNode {
    TqorSvgNode* parent;
    TqorSvgNode* nextNode;      // next sibling
    TqorSvgNode* nextChildNode; // first child
    char16_t* id;               // the element's id ("" when it has none)
    std::uint8_t type_;
    char16_t* nodeIdUseLink; // a clone (use element): the id it refers to
    char16_t* linkExtFile;   // an external link: the file
    char16_t* nodeIdExtLink; // an external link: the node id in that file
    bool isVisible;
};

// One entry of the property catalogue.
struct TqorSvgPropertyBase {
    std::uint32_t typeKind; // value kind (SvgProperties.def)
    std::uint8_t typeProperty;
    char16_t* name;
};

struct TqorSvgXmlAttr {
    char16_t* name;
    char16_t* value;
    TqorSvgXmlAttr* nextAttr;
};

// One element of a pattern's XML tree.
struct TqorSvgXmlNode {
    TqorSvgXmlAttr* attr;
    char16_t* nodeName;
    std::uint8_t _type;   // 1 element
    std::uint8_t svgType; // the node kind of the element, 255 when it has none
    TqorSvgXmlNode* siblingNode;
    TqorSvgXmlNode* childNode;
};

typedef void (*TqorSvgSelectNodesNotifyG)(void* aHandleSvgWidget, char16_t* aListIdNodes, bool* goNextNode);
typedef void (*TqorSvgEventNodesNotifyG)(void* aHandleSvgWidget, char16_t* aListIdNodes, std::int32_t aTypeEvent);
typedef void (*TqorSvgBeginCallQtG)();
typedef void (*TqorSvgEndCallQtG)();
typedef void (*TqorSvgSelectPattersNotifyG)(TqorSvgXmlNode* aNode);
typedef char16_t* (*TqorFuncObtainFullOpcNameG)(void* aHandleSvgWidget, const char16_t* aNodeId);
typedef char16_t* (*TqorFuncGetAssignedSvgNodesG)(void* aHandleSvgWidget, const char16_t* aFullOpcName);
typedef std::int32_t (*TqorFuncReadFromTagIntG)(const char16_t* aTag, std::uint16_t* aQuality, double* aDateTime,
                                                std::int32_t* aResult);
typedef char16_t* (*TqorFuncReadFromTagStrG)(const char16_t* aTag, std::uint16_t* aQuality, double* aDateTime,
                                             std::int32_t* aResult);
typedef std::int32_t (*TqorFuncWriteToTagIntG)(const char16_t* aTag, std::int32_t aValue);
typedef std::int32_t (*TqorFuncWriteToTagStrG)(const char16_t* aTag, const char16_t* aStrValue);
typedef std::int32_t (*TqorFuncWriteToTagIntWClientIDG)(const char16_t* aTag, const char16_t* aClientIdTag,
                                                        std::int32_t aValue, std::int32_t aClientID);
typedef std::int32_t (*TqorFuncUserLoginG)();
typedef char16_t* (*TqorFuncGetUserName)();

} // extern "C"
