/*
 * Reads the dictionary file into linked maps and answers lookups by parameter number. The sections
 * are read in a fixed order, and later ones use what earlier ones stored: objects take names from
 * the connections, and parameters point into the dictionaries, objects and items. A list ends at
 * the first tag that is not one of its elements, and a section that is not found ends the reading.
 * The pointers survive later insertions because std::map does not move its nodes, but a copied
 * ExternDict would still point into the one it was copied from.
 */
#include "modules/mailnotify/ExternDict.h"

#include "modules/mailnotify/MailUtils.h"
#include "modules/mailnotify/XmlParser.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace mailnotify {

namespace {

constexpr const char* kOp = "parseExternDict";

ExternDict g_dict;

// Turns a colour of the file into one for a page: 0xFF0000 becomes #FF0000, clWebOrange becomes
// Orange and clRed becomes Red. Texts shorter than five characters come back unchanged, which also
// keeps the fixed positions used below inside the string.
std::string colour(const std::string& text)
{
    if (text.size() < 5)
        return text;
    if (text[1] == 'x')
        return "#" + text.substr(2);
    if (text.compare(2, 2, "We") == 0)
        return text.substr(5);
    return text.substr(2);
}

bool openSection(XmlParser& parser, const char* name, XmlTag& tag)
{
    if (!parser.findTag(name, tag)) {
        logPrintf("%s, %s:  tag NOT found  <%s>.", kComponent, kOp, name);
        return false;
    }
    logPrintf("%s, %s:  tag opened:  <%s>.", kComponent, kOp, name);
    return true;
}

// A closing tag of the same name does not match, so it ends the list being read.
bool isElement(const XmlTag& tag, const char* name)
{
    return !tag.closing && tag.name == name;
}

// The first stored entry fixes whether a dictionary goes by value or by bit, and entries of the
// other kind are then dropped. An inherited dictionary with entries brings its kind along, so a
// child cannot mix the two.
void readParam(const XmlParser& parser, const XmlTag& tag, stDictData& dict)
{
    uint32_t key = 0;
    stDictEntry entry;
    const std::string value = parser.attributeText(tag, "value", false);
    if (!value.empty()) {
        if (dict.isBit)
            return;
        const long number = std::strtol(value.c_str(), nullptr, 10);
        // Text that is not a number also gives key 0, as strtol then returns 0. A later entry with
        // the same key replaces the earlier one.
        key = number < 0 ? 0 : static_cast<uint32_t>(number);
        entry.textOn = parser.attributeText(tag, "text", true);
        entry.colorOn = colour(parser.attributeText(tag, "color", true));
    } else {
        const std::string bitText = parser.attributeText(tag, "bit", false);
        if (bitText.empty() || (!dict.isBit && !dict.entries.empty()))
            return;
        dict.isBit = true;
        long bit = std::strtol(bitText.c_str(), nullptr, 10);
        if (bit < 0)
            bit = 0;
        // A bit is stored under its mask, so bit 3 gets key 8. The test comes before the shift
        // because shifting a 32-bit value by 32 or more is undefined; such bits get key 0.
        key = bit >= 32 ? 0 : 1u << bit;
        entry.textOn = parser.attributeText(tag, "text_1", true);
        entry.textOff = parser.attributeText(tag, "text_0", true);
        entry.colorOn = colour(parser.attributeText(tag, "color_1", true));
        entry.colorOff = colour(parser.attributeText(tag, "color_0", true));
    }
    dict.entries[key] = entry;
}

bool readDictionaries(XmlParser& parser, ExternDict& d)
{
    XmlTag tag;
    if (!openSection(parser, "DictsList", tag))
        return false;
    bool more = parser.nextTag(tag);
    while (more && tag.name == "Dict") {
        // The param loop below leaves tag on the first tag after the params, normally the closing
        // Dict, which the next turn steps over here.
        if (tag.closing || tag.empty) {
            more = parser.nextTag(tag);
            continue;
        }
        const bool hide = parser.attributeBool(tag, "hideUndefValue");
        const std::string inherits = parser.attributeText(tag, "inheritsFrom", true);
        const std::string id = parser.attributeText(tag, "id", true);
        stDictData dict;
        dict.hideUndefined = hide;
        // Without inheritsFrom the dictionary's own id is looked up, so a second Dict with the
        // same id adds to the first. A base has to stand earlier in the file. It is copied
        // together with its flags, so the params read next do not change the base itself.
        auto base = d.dictionaries.find(inherits.empty() ? id : inherits);
        if (base != d.dictionaries.end())
            dict = base->second;
        // This loop sets more as well, so that running out of tags inside a Dict also ends the
        // outer loop.
        while ((more = parser.nextTag(tag)) && isElement(tag, "param"))
            readParam(parser, tag, dict);
        d.dictionaries[id] = dict;
    }
    logListEnd(kOp, "DictsList", tag, "UNEXPECTED tad");
    return true;
}

bool readConnections(XmlParser& parser, ExternDict& d)
{
    XmlTag tag;
    if (!openSection(parser, "Connections", tag))
        return false;
    while (parser.nextTag(tag) && isElement(tag, "Conn")) {
        const int id = parser.attributeInt(tag, "ID");
        if (id != 0)
            d.connections[static_cast<uint32_t>(id)] = parser.attributeText(tag, "DispName", true);
    }
    logListEnd(kOp, "Connections", tag, "UNEXPECTED tad");
    return true;
}

bool readObjects(XmlParser& parser, ExternDict& d)
{
    XmlTag tag;
    if (!openSection(parser, "NORIK_Objects", tag))
        return false;
    if (int start = parser.attributeInt(tag, "StartNum"))
        d.startNum = static_cast<uint32_t>(start);
    // A 0 keeps the default, which also keeps zero out of the divisions in readConfig.
    if (int size = parser.attributeInt(tag, "ObjectSize"))
        d.objectSize = static_cast<uint32_t>(size);
    if (!openSection(parser, "ObjectItems", tag))
        return false;
    while (parser.nextTag(tag) && isElement(tag, "Item")) {
        stObjectItem item;
        item.number = static_cast<uint32_t>(parser.attributeInt(tag, "Num"));
        item.dictId = parser.attributeText(tag, "dictId", true);
        item.suffix = parser.attributeText(tag, "suffix", true);
        d.objectItems[item.number] = item;
    }
    logListEnd(kOp, "ObjectItems", tag, "UNEXPECTED tad");
    if (!openSection(parser, "ObjectsList", tag))
        return false;
    while (parser.nextTag(tag) && isElement(tag, "GLB")) {
        stGlbData object;
        object.number = static_cast<uint32_t>(parser.attributeInt(tag, "No"));
        object.subGroup = parser.attributeText(tag, "SubGroup", true);
        object.name = parser.attributeText(tag, "Name", true);
        object.alarmClass = parser.attributeText(tag, "alarmClass", true);
        const int connection = parser.attributeInt(tag, "ConnID");
        auto it = d.connections.find(static_cast<uint32_t>(connection));
        // The name is copied, so the connections have to be read before the objects; a zero or
        // unknown ConnID leaves it empty.
        if (connection != 0 && it != d.connections.end())
            object.connectionName = it->second;
        d.objects[object.number] = object;
    }
    logListEnd(kOp, "ObjectsList", tag, "UNEXPECTED tad");
    // The object list has ended at its own closing tag; one more step reaches the tag expected to
    // close the outer section.
    parser.nextTag(tag);
    logListEnd(kOp, "NORIK_Objects", tag, "UNEXPECTED tad");
    return true;
}

bool readConfig(XmlParser& parser, ExternDict& d)
{
    XmlTag tag;
    if (!openSection(parser, "Config", tag))
        return false;
    while (parser.nextTag(tag) && isElement(tag, "CfgParam")) {
        const auto number = static_cast<uint32_t>(parser.attributeInt(tag, "No"));
        if (number == 0) {
            logPrintf("%s, %s:  invalid ParamNo (%s).\n", kComponent, kOp,
                      logText(parser.attributeText(tag, "No", false)).c_str());
            continue;
        }
        const std::string dictId = parser.attributeText(tag, "dictId", true);
        auto dict = d.dictionaries.find(dictId);
        if (dict == d.dictionaries.end()) {
            logPrintf("%s, %s:  can't find 'DictID' = %s\n", kComponent, kOp, logText(dictId).c_str());
            continue;
        }
        // Reached only when the dictionary was found, so a parameter stored here has one. A
        // repeated number reuses its entry, which is why the object and item pointers are cleared
        // before the lookups below.
        stParamData& param = d.params[number];
        param.prefix = parser.attributeText(tag, "prefix", true);
        const std::string mask = parser.attributeText(tag, "prefix_mask", false);
        // Hexadecimal with or without a prefix: FF and 0xFF both give 255. Only the low 16 bits
        // are kept.
        param.prefixMask = static_cast<uint16_t>(mask.empty() ? 0 : std::strtol(mask.c_str(), nullptr, 16));
        param.alarmClass = parser.attributeText(tag, "alarmClass", true);
        param.dictionary = &dict->second;
        param.object = nullptr;
        param.item = nullptr;
        // Numbers above startNum lie in blocks of objectSize, one block per object, with objects
        // counted from 1 and items from 0. With the defaults 100000 and 50, number 100123 gives
        // object 123 / 50 + 1 = 3 and item 123 % 50 = 23. The start number itself gets neither.
        if (number > d.startNum) {
            auto object = d.objects.find((number - d.startNum) / d.objectSize + 1);
            if (object != d.objects.end())
                param.object = &object->second;
            auto item = d.objectItems.find((number - d.startNum) % d.objectSize);
            if (item != d.objectItems.end())
                param.item = &item->second;
        }
    }
    logListEnd(kOp, "Config", tag, "UNEXPECTED tad");
    return true;
}

bool readClients(XmlParser& parser, ExternDict& d)
{
    XmlTag tag;
    if (!openSection(parser, "ClientsList", tag))
        return false;
    while (parser.nextTag(tag) && isElement(tag, "Client")) {
        const int id = parser.attributeInt(tag, "id");
        if (id == 0) {
            logPrintf("%s, %s:  Bad 'Client id' = %s\n", kComponent, kOp,
                      logText(parser.attributeText(tag, "id", false)).c_str());
            continue;
        }
        // emplace keeps the first name when an id is repeated, unlike the connections and objects,
        // where the last one wins.
        d.clients.emplace(static_cast<uint32_t>(id), parser.attributeText(tag, "name", true));
    }
    logListEnd(kOp, "ClientsList", tag, "UNEXPECTED tad");
    return true;
}

} // namespace

const ExternDict& externDict()
{
    return g_dict;
}

void parseExternDict()
{
    parseExternDictFile(controllerPath(kDictsPath), g_dict);
}

void parseExternDictFile(const std::string& path, ExternDict& d)
{
    logPrintf("%s, %s:  started...", kComponent, kOp);
    XmlParser parser;
    if (!parser.open(path)) {
        logPrintf("%s, %s:  can't open file(%d, %s) = %s.\n", kComponent, kOp, errno, std::strerror(errno),
                  path.c_str());
        return;
    }
    // The resets come after the file has been opened, so a file that cannot be opened leaves d as
    // it was.
    d.globalPrefix.clear();
    d.startNum = 100000;
    d.objectSize = 50;
    XmlTag tag;
    if (openSection(parser, "GDB_Dictionaries", tag)) {
        d.globalPrefix = parser.attributeText(tag, "GlobalPrefix", true);
        // The sections come in this order; a missing one ends the reading, keeping what was read.
        if (readDictionaries(parser, d) && readConnections(parser, d) && readObjects(parser, d) &&
            readConfig(parser, d))
            readClients(parser, d);
    }
    logPrintf("%s, %s:  m_mapExternDictionaries.size(%d).", kComponent, kOp, static_cast<int>(d.dictionaries.size()));
    logPrintf("%s, %s:  m_mapExternDictParamsData.size(%d).", kComponent, kOp, static_cast<int>(d.params.size()));
    logPrintf("%s, %s:  m_mapExternDictClientIDs.size(%d).", kComponent, kOp, static_cast<int>(d.clients.size()));
    parser.close();
}

const stParamData* ExternDict::param(uint32_t number) const
{
    auto it = params.find(number);
    return it == params.end() ? nullptr : &it->second;
}

bool ExternDict::isBitDictionary(uint32_t number) const
{
    const stParamData* p = param(number);
    return p && p->dictionary && p->dictionary->isBit;
}

bool ExternDict::hidesUndefined(uint32_t number) const
{
    const stParamData* p = param(number);
    return p && p->dictionary && p->dictionary->hideUndefined;
}

} // namespace mailnotify
