/*
 * Checks an exported configuration against a fixed table of element rules and reports the first
 * problem it meets. The path version reads the file and hands its text on; the text version parses
 * it and starts checkElement at the root, which then calls itself for the children in document
 * order. On the way down a context gathers the component, version and table, so that a Field can
 * be checked against the type its description gives. The checking functions return an empty string
 * when all is well, and any other string travels up unchanged to become the result's problem.
 */
#include "platform/configurator/ExportedConfiguration.h"
#include "platform/configurator/XmlAttribute.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

namespace platform::configurator {

namespace {

// out.xml of a large substation is tens of megabytes; anything far beyond that is not a configuration.
constexpr std::streamoff kMaxDocumentBytes = 512LL * 1024 * 1024;

// Text accepts any value, even an empty one; Integer values go through isInteger.
enum class Type { Text, Integer };

struct Attribute {
    std::string_view name;
    Type type;
    // An optional attribute may be missing, but when present its type is checked like that of a
    // required one.
    bool required;
};

// One element kind of the document: its attributes and the element kinds it may hold.
struct ElementRule {
    std::vector<Attribute> attributes;
    // Any child kind not named here is refused. The order of the children is not checked.
    std::vector<std::string_view> children;
    bool singleChildren; // each child kind at most once (records) rather than a list of items
};

// The table is built at the first call and kept. Its views point to string literals, so they stay
// valid. Every kind named as a child also needs an entry of its own, or checkElement reports it as
// unexpected.
const std::map<std::string_view, ElementRule>& rules()
{
    static const std::map<std::string_view, ElementRule> table = {
        {"qor_project",
         {{{"version", Type::Integer, true}, {"TemplatePath", Type::Text, true}, {"ProjectPath", Type::Text, true}},
          {"ContrList"},
          true}},
        {"ContrList", {{}, {"Contr"}, false}},
        {"Contr",
         {{{"Name", Type::Text, true},
           {"LA", Type::Integer, true},
           {"ID", Type::Integer, false},
           {"Hdw", Type::Text, true}},
          {"TaskList", "DictionaryList", "ContrSettings"},
          true}},
        {"TaskList", {{}, {"Task"}, false}},
        {"Task",
         {{{"CompClassName", Type::Text, true},
           {"CompClassID", Type::Integer, false},
           {"InstNo", Type::Integer, true},
           {"VerID", Type::Integer, true}},
          {"TableList"},
          true}},
        {"TableList", {{}, {"Table"}, false}},
        {"Table",
         {{{"Name", Type::Text, true}, {"Num", Type::Integer, false}, {"NN", Type::Integer, false}},
          {"TableItem"},
          false}},
        {"TableItem", {{}, {"Field"}, false}},
        {"Field", {{{"Name", Type::Text, true}, {"Value", Type::Text, true}}, {}, false}},
        {"DictionaryList", {{}, {"Dictionary"}, false}},
        {"Dictionary", {{{"Name", Type::Text, true}, {"ID", Type::Integer, false}}, {"DictionaryItem"}, false}},
        {"DictionaryItem", {{{"NN", Type::Integer, true}, {"Name", Type::Text, true}}, {}, false}},
        {"ContrSettings", {{}, {"ContrSetting"}, false}},
        {"ContrSetting", {{{"ParmName", Type::Text, true}, {"ParmValue", Type::Text, true}}, {}, false}},
    };
    return table;
}

// libxml keeps the namespace prefix out of this name, which is why checkElement tests the
// namespace separately.
std::string name(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

bool isInteger(const std::string& text)
{
    // strtoll would read an empty text as 0 and leave end at the terminator, so the test below
    // would let it pass.
    if (text.empty())
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for its own.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // end must have reached the terminator, which refuses "12x" and a lone "-". The value must
    // also fit an int: 2147483647 passes and 2147483648 does not.
    return errno == 0 && *end == '\0' && value >= INT_MIN && value <= INT_MAX;
}

std::string where(const xmlNode* node)
{
    return "line " + std::to_string(xmlGetLineNo(node)) + ": ";
}

// Where a Field lies: the component and version of its Task and the name of its Table.
struct FieldContext {
    std::string component;
    int version = 0;
    std::string table;
};

// Works only when field types were supplied; with none, every value passes. It relies on
// checkElement having already made sure that Name and Value are present.
std::string checkFieldValue(const xmlNode* field, const FieldContext& context, const FieldReading& reading)
{
    if (reading.fields == nullptr)
        return {};
    const std::string fieldName = xmlAttribute(field, "Name");
    const auto type = reading.fields->type(context.component, context.version, context.table, fieldName);
    const std::string value = xmlAttribute(field, "Value");
    // An unknown field gives nullopt, which is unequal to "FLOAT", so its value is accepted, as
    // are values of other types. For a FLOAT with ',' as separator, "1,5" passes while "1.5" and
    // an empty value are reported.
    if (type == "FLOAT" && !isFloatText(value, reading.decimalSeparator))
        return where(field) + "field " + fieldName + " of " + context.component + "/" + context.table +
               " is not a floating value with the decimal separator '" + reading.decimalSeparator + "': \"" + value +
               "\"";
    return {};
}

// Checks the element itself first and then its children. The context comes by value: what a Task
// or Table sets reaches its own descendants and cannot leak into the next sibling.
std::string checkElement(const xmlNode* element, FieldContext context, const FieldReading& reading)
{
    const std::string elementName = name(element);
    if (element->ns != nullptr)
        return where(element) + "element <" + elementName + "> is not in the empty namespace";
    const auto rule = rules().find(elementName);
    if (rule == rules().end())
        return where(element) + "unexpected element <" + elementName + ">";

    // The first pass looks for attributes the rule does not know. One with a namespace is refused
    // even if its local name is listed.
    for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
        const std::string attrName = reinterpret_cast<const char*>(attr->name);
        bool known = false;
        for (const Attribute& a : rule->second.attributes)
            known = known || a.name == attrName;
        if (!known || attr->ns != nullptr)
            return where(element) + "unexpected attribute " + attrName + " of <" + elementName + ">";
    }
    // The second pass goes the other way, from the rule to the element, to find missing required
    // attributes and values of the wrong type.
    for (const Attribute& a : rule->second.attributes) {
        xmlChar* raw = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(std::string(a.name).c_str()));
        if (raw == nullptr) {
            if (a.required)
                return where(element) + "<" + elementName + "> has no attribute " + std::string(a.name);
            continue;
        }
        const std::string value = reinterpret_cast<const char*>(raw);
        // The value has been copied, so libxml's buffer can be released before the return below.
        xmlFree(raw);
        if (a.type == Type::Integer && !isInteger(value))
            return where(element) + "attribute " + std::string(a.name) + " of <" + elementName +
                   "> is not an integer: \"" + value + "\"";
    }
    // This comes after the attribute checks, so the required attributes exist and VerID is known
    // to be an integer that fits an int.
    if (elementName == "Task") {
        context.component = xmlAttribute(element, "CompClassName");
        context.version = std::atoi(xmlAttribute(element, "VerID").c_str());
    } else if (elementName == "Table") {
        context.table = xmlAttribute(element, "Name");
    } else if (elementName == "Field") {
        if (std::string problem = checkFieldValue(element, context, reading); !problem.empty())
            return problem;
    }
    if (elementName == "qor_project") {
        xmlChar* version = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>("version"));
        // The text itself is compared, so "01" is refused here although it passed as an integer.
        const bool one = version != nullptr && std::string_view(reinterpret_cast<const char*>(version)) == "1";
        xmlFree(version);
        if (!one)
            return where(element) + "unsupported document version";
    }

    // Counts children by kind, and only for elements whose rule has singleChildren set; for lists
    // it stays empty.
    std::map<std::string, int> seen;
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_COMMENT_NODE)
            continue;
        // Indentation between elements is accepted; any character other than space, tab, carriage
        // return or newline is reported.
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            const xmlChar* content = child->content;
            for (const xmlChar* c = content; c != nullptr && *c != 0; ++c) {
                if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
                    return where(child) + "text inside <" + elementName + ">";
            }
            continue;
        }
        // This catches the remaining node kinds, such as processing instructions.
        if (child->type != XML_ELEMENT_NODE)
            return where(child) + "unexpected node inside <" + elementName + ">";
        const std::string childName = name(child);
        bool allowed = false;
        for (std::string_view c : rule->second.children)
            allowed = allowed || c == childName;
        if (!allowed)
            return where(child) + "<" + childName + "> is not allowed inside <" + elementName + ">";
        // A second TaskList in one Contr brings its count to 2 and is reported, while a ContrList
        // may hold many Contr elements.
        if (rule->second.singleChildren && ++seen[childName] > 1)
            return where(child) + "<" + elementName + "> holds more than one <" + childName + ">";
        // Children not allowed by the rule were refused above, and the rules contain no cycle, so
        // the recursion follows the longest chain at most: nine levels, from qor_project down to
        // Field.
        std::string problem = checkElement(child, context, reading);
        if (!problem.empty())
            return problem;
    }
    // A second ContrList was already refused in the loop, so a count other than 1 means there is
    // none. The count exists because qor_project has singleChildren set.
    if (elementName == "qor_project" && seen["ContrList"] != 1)
        return where(element) + "<qor_project> has no <ContrList>";
    return {};
}

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Takes the place of libxml's default handler, which prints to the standard error stream.
void silentErrors(void*, const char*, ...) {}

} // namespace

DocumentCheck checkExportedConfigurationText(const std::string& xml, const FieldReading& reading)
{
    DocumentCheck result;
    // No network, no DTD loading, no entity expansion: the document is read as it stands.
    xmlSetGenericErrorFunc(nullptr, silentErrors);
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "out.xml", nullptr, options));
    // The parser's last error supplies the line and the reason; the general text remains if it has
    // no message. libxml ends its messages with a newline, which is cut off so that the problem
    // stays on one line.
    if (!doc) {
        const xmlError* error = xmlGetLastError();
        result.problem = "not well-formed XML";
        if (error != nullptr && error->message != nullptr) {
            std::string message = error->message;
            while (!message.empty() && message.back() == '\n')
                message.pop_back();
            result.problem = "line " + std::to_string(error->line) + ": " + message;
        }
        return result;
    }
    // A document type declaration is refused before any element is looked at.
    if (doc->intSubset != nullptr || doc->extSubset != nullptr) {
        result.problem = "a document type declaration is not expected";
        return result;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    // checkElement accepts any element that has a rule, so without this test a document with Contr
    // as its root could pass.
    if (root == nullptr || name(root) != "qor_project") {
        result.problem = "the root element is not <qor_project>";
        return result;
    }
    // The context starts empty and is filled once a Task and its Table are reached.
    result.problem = checkElement(root, {}, reading);
    result.ok = result.problem.empty();
    return result;
}

DocumentCheck checkExportedConfiguration(const std::string& path, const FieldReading& reading)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {false, "cannot open " + path};
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1 and gets the same answer as a file over the limit. The limit of 512
    // MiB also keeps the size within the int that the parser call takes.
    if (size < 0 || size > kMaxDocumentBytes)
        return {false, path + " is too large to be a configuration"};
    in.seekg(0);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), size);
    // A read that ends short sets the fail state, so a partial text is never checked as if it were
    // the whole document.
    if (!in)
        return {false, "cannot read " + path};
    return checkExportedConfigurationText(text, reading);
}

} // namespace platform::configurator
