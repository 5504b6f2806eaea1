// Binding of devices.xml (root DevParams): the device types the base software can connect, each with its
// presets, extra parameters and signals, and the recalculation tables. Read only: getters, no setters.
// Every attribute but EV and PV is a text; those two are read through an 8-bit conversion without a default,
// so an absent value, a non-number or a number above 255 raises EConvertError.
#pragma once

#include "xml/XMLNode.h"

class TXMLDevParams_DevicesList_Device_Signal : public TXMLNode {
public:
    static constexpr const char* Tag = "Signal";
    using TXMLNode::TXMLNode;

    std::string get_type() { return readText("type"); }
    std::string get_id() { return readText("id"); }
    std::string get_No() { return readText("No"); }
    std::string get_klema() { return readText("klema"); }
    std::string get_cfgNo() { return readText("cfgNo"); }
    std::string get_function() { return readText("function"); }
    std::string get_dataType() { return readText("dataType"); }
    std::string get_information() { return readText("information"); }
    std::string get_pos() { return readText("pos"); }
    std::string get_koef() { return readText("koef"); }
    std::string get_nominal() { return readText("nominal"); }
    std::string get_spa_channel() { return readText("spa_channel"); }
    std::string get_firstParam() { return readText("firstParam"); }
    std::string get_No_bit() { return readText("No_bit"); }
    std::string get_firstParam_a() { return readText("firstParam_a"); }
    std::string get_firstParam_b() { return readText("firstParam_b"); }
    std::string get_firstParam_c() { return readText("firstParam_c"); }
    std::string get_firstParam_d() { return readText("firstParam_d"); }
    std::string get_value_a() { return readText("value_a"); }
    std::string get_value_b() { return readText("value_b"); }
    std::string get_value_c() { return readText("value_c"); }
    std::string get_value_d() { return readText("value_d"); }
    std::string get_firstParam_FR() { return readText("firstParam_FR"); }
    std::string get_dataType_FR() { return readText("dataType_FR"); }
    std::string get_spa_channel_FR() { return readText("spa_channel_FR"); }
    std::string get_No_bit_FR() { return readText("No_bit_FR"); }
    std::string get_count() { return readText("count"); }
    std::string get_No_from_count() { return readText("No_from_count"); }
    std::string get_values_of_01() { return readText("values_of_01"); }
    std::string get_kvit_value() { return readText("kvit_value"); }
};
using IXMLDevParams_DevicesList_Device_Signal = TXMLDevParams_DevicesList_Device_Signal;

// The Signal children of a Device, which stand directly in the Device element beside Settings and ExtraParams.
class TXMLDevParams_DevicesList_Device_SignalList : public TXMLCollectionOf<TXMLDevParams_DevicesList_Device_Signal> {
public:
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLDevParams_DevicesList_Device_SignalList = TXMLDevParams_DevicesList_Device_SignalList;

class TXMLDevParams_DevicesList_Device_Settings_Set : public TXMLNode {
public:
    static constexpr const char* Tag = "Set";
    using TXMLNode::TXMLNode;

    std::string get_Field() { return readText("Field"); }
    std::string get_value() { return readText("value"); }
};
using IXMLDevParams_DevicesList_Device_Settings_Set = TXMLDevParams_DevicesList_Device_Settings_Set;

class TXMLDevParams_DevicesList_Device_Settings
    : public TXMLCollectionOf<TXMLDevParams_DevicesList_Device_Settings_Set> {
public:
    static constexpr const char* Tag = "Settings";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLDevParams_DevicesList_Device_Settings = TXMLDevParams_DevicesList_Device_Settings;

class TXMLDevParams_DevicesList_Device_ExtraParams_Param : public TXMLNode {
public:
    static constexpr const char* Tag = "Param";
    using TXMLNode::TXMLNode;

    std::string get_id() { return readText("id"); }
    std::string get_value() { return readText("value"); }
};
using IXMLDevParams_DevicesList_Device_ExtraParams_Param = TXMLDevParams_DevicesList_Device_ExtraParams_Param;

class TXMLDevParams_DevicesList_Device_ExtraParams
    : public TXMLCollectionOf<TXMLDevParams_DevicesList_Device_ExtraParams_Param> {
public:
    static constexpr const char* Tag = "ExtraParams";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLDevParams_DevicesList_Device_ExtraParams = TXMLDevParams_DevicesList_Device_ExtraParams;

class TXMLDevParams_DevicesList_Device : public TXMLNode {
public:
    static constexpr const char* Tag = "Device";
    using TXMLNode::TXMLNode;

    std::string get_id() { return readText("id"); }
    std::string get_component() { return readText("component"); }
    std::string get_protocol() { return readText("protocol"); }
    std::string get_configurator_name() { return readText("configurator_name"); }
    std::string get_extra_type() { return readText("extra_type"); }
    std::shared_ptr<IXMLDevParams_DevicesList_Device_Settings> get_Settings()
    {
        return child<TXMLDevParams_DevicesList_Device_Settings>();
    }
    std::shared_ptr<IXMLDevParams_DevicesList_Device_ExtraParams> get_ExtraParams()
    {
        return child<TXMLDevParams_DevicesList_Device_ExtraParams>();
    }
    // The same collection object every time, over this element's own Signal children.
    std::shared_ptr<IXMLDevParams_DevicesList_Device_SignalList> get_Signal()
    {
        if (!m_signals)
            m_signals = bind<TXMLDevParams_DevicesList_Device_SignalList>(domNode());
        return m_signals;
    }

private:
    std::shared_ptr<TXMLDevParams_DevicesList_Device_SignalList> m_signals;
};
using IXMLDevParams_DevicesList_Device = TXMLDevParams_DevicesList_Device;

class TXMLDevParams_DevicesList : public TXMLCollectionOf<TXMLDevParams_DevicesList_Device> {
public:
    static constexpr const char* Tag = "DevicesList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLDevParams_DevicesList = TXMLDevParams_DevicesList;

class TXMLDevParams_ATableTransformsList_Table_Item : public TXMLNode {
public:
    static constexpr const char* Tag = "Item";
    using TXMLNode::TXMLNode;

    std::uint8_t get_EV() { return readUInt8Checked("EV"); }
    std::uint8_t get_PV() { return readUInt8Checked("PV"); }
};
using IXMLDevParams_ATableTransformsList_Table_Item = TXMLDevParams_ATableTransformsList_Table_Item;

class TXMLDevParams_ATableTransformsList_Table
    : public TXMLCollectionOf<TXMLDevParams_ATableTransformsList_Table_Item> {
public:
    static constexpr const char* Tag = "Table";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::string get_id() { return readText("id"); }
};
using IXMLDevParams_ATableTransformsList_Table = TXMLDevParams_ATableTransformsList_Table;

class TXMLDevParams_ATableTransformsList : public TXMLCollectionOf<TXMLDevParams_ATableTransformsList_Table> {
public:
    static constexpr const char* Tag = "ATableTransformsList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLDevParams_ATableTransformsList = TXMLDevParams_ATableTransformsList;

class TXMLDevParams : public TXMLNode {
public:
    static constexpr const char* Tag = "DevParams";
    using TXMLNode::TXMLNode;

    std::shared_ptr<IXMLDevParams_DevicesList> get_DevicesList() { return child<TXMLDevParams_DevicesList>(); }
    std::shared_ptr<IXMLDevParams_ATableTransformsList> get_ATableTransformsList()
    {
        return child<TXMLDevParams_ATableTransformsList>();
    }
};
using IXMLDevParams = TXMLDevParams;

// The root of devices.xml, or an empty pointer when the document element is not DevParams; raises
// EXMLParseError for a file that cannot be read or parsed.
inline std::shared_ptr<IXMLDevParams> loadDevParamsDocument(const std::filesystem::path& path)
{
    return loadXMLBinding<TXMLDevParams>(path);
}
