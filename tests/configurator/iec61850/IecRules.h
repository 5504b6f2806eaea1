// A checker of a server model file by IEC 61850's public naming and addressing rules, independent of the builder:
// logical node classes of the 7-4 list, data objects valid for their class, names of Latin letters, digits and "_"
// starting with a letter, logical device references of at most 64 characters, report identifiers of at most 129,
// data sets that the control blocks name present beside them, data set members that resolve to a data object of
// the model with the right functional constraint, report instances 1...99 (two-digit instance names), GOOSE
// addresses in the multicast block, APPID 0...0x3FFF, VLAN 0...4095 and priority 0...7. Returns one line per
// violation.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace iectest {

inline std::string attr(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

inline std::vector<const xmlNode*> children(const xmlNode* node, const char* name)
{
    std::vector<const xmlNode*> found;
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(child->name)) == name)
            found.push_back(child);
    }
    return found;
}

inline bool isObjectName(const std::string& name)
{
    static const std::regex pattern("[A-Za-z][A-Za-z0-9_]*");
    return std::regex_match(name, pattern);
}

inline long long number(const std::string& text)
{
    static const std::regex digits("[0-9]{1,12}");
    return std::regex_match(text, digits) ? std::stoll(text) : -1;
}

// Logical node classes of IEC 61850-7-4 that a server of this kind may carry.
inline const std::set<std::string>& logicalNodeClasses()
{
    static const std::set<std::string> classes{"LLN0", "LPHD", "GGIO", "GAPC", "MMXU", "MMXN", "MMTR", "MSQI", "MHAI",
                                               "XCBR", "XSWI", "CSWI", "CILO", "CALH", "PTOC", "PTOV", "PTUV", "PDIF",
                                               "PDIS", "PTRC", "RREC", "RBRF", "ATCC", "YPTR", "TCTR", "TVTR"};
    return classes;
}

// Data objects per class (a trailing number is an instance of a multi-instance object where allowed).
struct ClassObjects {
    std::set<std::string> names;
    bool numbered; // the objects of the class may carry an instance number
};
inline const std::map<std::string, ClassObjects>& classObjects()
{
    static const std::map<std::string, ClassObjects> objects{
        {"GGIO", {{"Ind", "Alm", "SPCSO", "DPCSO", "AnIn", "AnOut", "IntIn", "ISCSO"}, true}},
        {"MMXU", {{"TotW", "TotVAr", "TotVA", "TotPF", "Hz", "PPV", "PhV", "A", "W", "VAr", "VA", "PF", "Z"}, false}},
        {"MMXN", {{"Amp", "Vol", "Watt", "VolAmpr", "VolAmp", "PwrFact", "Imp", "Hz"}, true}},
        {"CILO", {{"EnaOpn", "EnaCls"}, false}},
        {"CSWI", {{"Loc", "Pos", "PosA", "PosB", "PosC"}, false}},
        {"XCBR", {{"Loc", "Pos", "OpCnt", "BlkOpn", "BlkCls", "CBOpCap"}, false}},
        {"XSWI", {{"Loc", "Pos", "OpCnt", "BlkOpn", "BlkCls", "SwTyp"}, false}},
        {"LLN0", {{"LEDRs", "Mod", "Beh", "Health", "NamPlt"}, false}},
    };
    return objects;
}

inline bool isObjectOfClass(const std::string& name, const std::string& lnClass)
{
    const auto known = classObjects().find(lnClass);
    if (known == classObjects().end())
        return isObjectName(name); // a class without a list here: only the naming rule
    static const std::regex split("([A-Za-z]+)([0-9]*)");
    std::smatch parts;
    if (!std::regex_match(name, parts, split))
        return false;
    if (!parts[2].str().empty() && !known->second.numbered)
        return false;
    return known->second.names.contains(parts[1].str());
}

inline std::vector<std::string> checkIecRules(const std::string& xml)
{
    std::vector<std::string> problems;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "61850.scfg", nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc)
        return {"not well-formed"};
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    const std::string server = attr(root, "name");
    static const std::regex macPattern("01-0C-CD-01-[0-9A-F]{2}-[0-9A-F]{2}");
    static const std::regex pathPattern("([^/]+)/([^$]+)\\$(ST|MX)\\$([^$]+)((\\$[A-Za-z]+)*)");
    static const std::set<std::string> cdcs{"SPS", "DPS", "SPC", "DPC", "INS", "MV", "CMV", "WYE"};

    // Reference of a logical device -> logical node name -> data object (name, or name$attr) -> element kind.
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> model;
    for (const xmlNode* device : children(root, "LDevice")) {
        const std::string ldName = attr(device, "name");
        const std::string reference = server + ldName;
        if (!isObjectName(ldName))
            problems.push_back("LD name " + ldName);
        if (reference.size() > 64)
            problems.push_back("LD reference longer than 64: " + reference);
        std::set<std::string> dataSets;
        for (const xmlNode* list : children(device, "DataSetList")) {
            for (const xmlNode* ds : children(list, "DS")) {
                if (!isObjectName(attr(ds, "name")))
                    problems.push_back("DS name " + attr(ds, "name"));
                dataSets.insert(attr(ds, "name"));
            }
        }
        for (const xmlNode* node : children(device, "LNode")) {
            const std::string lnName = attr(node, "name");
            const std::string lnClass = lnName == "LLN0" ? "LLN0" : attr(node, "type");
            if (!logicalNodeClasses().contains(lnClass))
                problems.push_back("LN class " + lnClass + " of " + lnName);
            const auto at = lnName.find(lnClass);
            const std::string prefix = at == std::string::npos ? lnName : lnName.substr(0, at);
            const std::string instance = at == std::string::npos ? "" : lnName.substr(at + lnClass.size());
            if (lnName != "LLN0" && (at == std::string::npos || (!prefix.empty() && !isObjectName(prefix)) ||
                                     !std::regex_match(instance, std::regex("[0-9]+"))))
                problems.push_back("LN name " + lnName);
            auto& objects = model[reference][lnName];
            for (const char* kind : {"BI", "AI", "BO"}) {
                for (const xmlNode* object : children(node, kind)) {
                    const std::string doName = attr(object, "name");
                    if (!isObjectName(doName) || !isObjectOfClass(doName, lnClass))
                        problems.push_back("DO " + doName + " in " + lnName);
                    const std::string cdc = attr(object, "cdc");
                    if (!cdc.empty() && !cdcs.contains(cdc))
                        problems.push_back("CDC " + cdc + " of " + lnName + "." + doName);
                    if (!attr(object, "ctlModel").empty() && number(attr(object, "ctlModel")) > 4)
                        problems.push_back("ctlModel of " + lnName + "." + doName);
                    const std::string attribute = attr(object, "attr");
                    objects[attribute.empty() ? doName : doName + "$" + attribute] = kind;
                }
            }
        }
        for (const xmlNode* report : children(device, "ReportControl")) {
            if (!isObjectName(attr(report, "name")))
                problems.push_back("RCB name " + attr(report, "name"));
            if (attr(report, "rptID").size() > 129)
                problems.push_back("RptID longer than 129: " + attr(report, "rptID"));
            if (!dataSets.contains(attr(report, "dataSet")))
                problems.push_back("RCB data set missing beside it: " + attr(report, "dataSet"));
            for (const xmlNode* enabled : children(report, "RptEnabled")) {
                const long long instances = number(attr(enabled, "max"));
                if (instances < 1 || instances > 99)
                    problems.push_back("report instances " + attr(enabled, "max") + " of " + attr(report, "name"));
            }
        }
        for (const xmlNode* goose : children(device, "GoCB")) {
            if (!isObjectName(attr(goose, "name")))
                problems.push_back("GoCB name " + attr(goose, "name"));
            if (!dataSets.contains(attr(goose, "dataSet")))
                problems.push_back("GoCB data set missing beside it: " + attr(goose, "dataSet"));
            for (const xmlNode* phys : children(goose, "Phys")) {
                if (!std::regex_match(attr(phys, "mac"), macPattern))
                    problems.push_back("GOOSE MAC " + attr(phys, "mac"));
                const long long appid = number(attr(phys, "appid"));
                const long long vlan = number(attr(phys, "vlan"));
                const long long priority = number(attr(phys, "vlan_prior"));
                if (appid < 0 || appid > 0x3FFF)
                    problems.push_back("APPID " + attr(phys, "appid"));
                if (vlan < 0 || vlan > 4095)
                    problems.push_back("VLAN " + attr(phys, "vlan"));
                if (priority < 0 || priority > 7)
                    problems.push_back("VLAN priority " + attr(phys, "vlan_prior"));
            }
        }
    }

    // Every member resolves to a data object of the model, with ST for status and MX for measured values.
    for (const xmlNode* device : children(root, "LDevice")) {
        for (const xmlNode* list : children(device, "DataSetList")) {
            for (const xmlNode* ds : children(list, "DS")) {
                for (const xmlNode* item : children(ds, "Item")) {
                    const std::string path = attr(item, "path");
                    std::smatch parts;
                    if (!std::regex_match(path, parts, pathPattern)) {
                        problems.push_back("member path " + path);
                        continue;
                    }
                    const auto ld = model.find(parts[1].str());
                    const auto ln = ld == model.end() ? decltype(ld->second.end()){} : ld->second.find(parts[2].str());
                    if (ld == model.end() || ln == ld->second.end()) {
                        problems.push_back("member outside the model " + path);
                        continue;
                    }
                    std::string object = parts[4].str();
                    std::string rest = parts[5].str();
                    // A measured value's attribute may be part of its object ("TotW$mag").
                    auto found = ln->second.find(object);
                    if (found == ln->second.end() && !rest.empty()) {
                        const auto next = rest.find('$', 1);
                        object += rest.substr(0, next);
                        rest = next == std::string::npos ? "" : rest.substr(next);
                        found = ln->second.find(object);
                    }
                    if (found == ln->second.end()) {
                        problems.push_back("member outside the model " + path);
                        continue;
                    }
                    const bool measured = found->second == "AI";
                    if ((parts[3].str() == "MX") != measured)
                        problems.push_back("functional constraint of " + path);
                }
            }
        }
    }
    return problems;
}

} // namespace iectest
