// Binding of user.xml (root ROOT): the user's column translations per sheet, the translation tables and the
// component versions to use. Read only: getters, no setters.
#pragma once

#include "xml/XMLNode.h"

class TXMLROOT_SheetCodes_Sheet_Translate : public TXMLNode {
public:
    static constexpr const char* Tag = "Translate";
    using TXMLNode::TXMLNode;

    std::string get_code() { return readText("code"); }
    std::string get_by_table() { return readText("by_table"); }
};
using IXMLROOT_SheetCodes_Sheet_Translate = TXMLROOT_SheetCodes_Sheet_Translate;

class TXMLROOT_SheetCodes_Sheet : public TXMLCollectionOf<TXMLROOT_SheetCodes_Sheet_Translate> {
public:
    static constexpr const char* Tag = "Sheet";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::string get_name() { return readText("name"); }
};
using IXMLROOT_SheetCodes_Sheet = TXMLROOT_SheetCodes_Sheet;

class TXMLROOT_SheetCodes : public TXMLCollectionOf<TXMLROOT_SheetCodes_Sheet> {
public:
    static constexpr const char* Tag = "SheetCodes";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLROOT_SheetCodes = TXMLROOT_SheetCodes;

class TXMLROOT_TranslateTables_Table_Translate : public TXMLNode {
public:
    static constexpr const char* Tag = "Translate";
    using TXMLNode::TXMLNode;

    std::string get_value() { return readText("value"); }
    std::string get_to() { return readText("to"); }
};
using IXMLROOT_TranslateTables_Table_Translate = TXMLROOT_TranslateTables_Table_Translate;

class TXMLROOT_TranslateTables_Table : public TXMLCollectionOf<TXMLROOT_TranslateTables_Table_Translate> {
public:
    static constexpr const char* Tag = "Table";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::string get_id() { return readText("id"); }
};
using IXMLROOT_TranslateTables_Table = TXMLROOT_TranslateTables_Table;

class TXMLROOT_TranslateTables : public TXMLCollectionOf<TXMLROOT_TranslateTables_Table> {
public:
    static constexpr const char* Tag = "TranslateTables";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLROOT_TranslateTables = TXMLROOT_TranslateTables;

class TXMLROOT_ComponentsList_Component : public TXMLNode {
public:
    static constexpr const char* Tag = "Component";
    using TXMLNode::TXMLNode;

    std::string get_Name() { return readText("Name"); }
    // Without a default: an absent, empty or non-numeric version raises EConvertError.
    std::int32_t get_version() { return readInt32NoDefault("version"); }
};
using IXMLROOT_ComponentsList_Component = TXMLROOT_ComponentsList_Component;

class TXMLROOT_ComponentsList : public TXMLCollectionOf<TXMLROOT_ComponentsList_Component> {
public:
    static constexpr const char* Tag = "ComponentsList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLROOT_ComponentsList = TXMLROOT_ComponentsList;

class TXMLROOT : public TXMLNode {
public:
    static constexpr const char* Tag = "ROOT";
    using TXMLNode::TXMLNode;

    std::shared_ptr<IXMLROOT_SheetCodes> get_SheetCodes() { return child<TXMLROOT_SheetCodes>(); }
    std::shared_ptr<IXMLROOT_TranslateTables> get_TranslateTables() { return child<TXMLROOT_TranslateTables>(); }
    std::shared_ptr<IXMLROOT_ComponentsList> get_ComponentsList() { return child<TXMLROOT_ComponentsList>(); }
};
using IXMLROOT = TXMLROOT;

// The root of user.xml, or an empty pointer when the document element is not ROOT; raises EXMLParseError for a
// file that cannot be read or parsed.
inline std::shared_ptr<IXMLROOT> loadUserDocument(const std::filesystem::path& path)
{
    return loadXMLBinding<TXMLROOT>(path);
}
