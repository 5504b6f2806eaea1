// What the XML bindings cost on their two heavy paths, each against a bare libxml2 baseline measured in the same
// run: building and saving out.xml with many Field elements (through the bindings / through direct libxml2
// calls), and reading every Signal attribute of a large devices.xml (through the bindings / parsing alone).
#include "xml/DevicesXml.h"
#include "xml/OutXml.h"

#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <string>

namespace {

// Ten fields to a row and a thousand rows to a table: 100 000 fields give 10 000 rows in 10
// tables. Field counts should be multiples of ten, since fields / kFieldsPerRow drops the
// remainder while the items processed would still count it.
constexpr int kFieldsPerRow = 10;
constexpr int kRowsPerTable = 1000;

// Builds the same element tree as BM_OutXmlBareLibxml2, with the same names and values. A change
// to the tree here has to be made there too, or the two times no longer compare equal work.
void BM_OutXmlBindings(benchmark::State& state)
{
    const int fields = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto root = Newqor_project();
        root->set_version(1);
        auto contr = root->get_ContrList()->add();
        contr->set_Name("КП-1");
        auto tables = contr->get_TaskList()->add()->get_TableList();
        // Kept outside the row loop because a table serves a thousand rows. Row 0 satisfies the
        // modulo test, so it is set before its first use.
        std::shared_ptr<IXMLTable> table;
        for (int row = 0; row < fields / kFieldsPerRow; ++row) {
            if (row % kRowsPerTable == 0) {
                table = tables->add();
                table->set_Name("InDiscrConfig");
            }
            auto item = table->add();
            for (int f = 0; f < kFieldsPerRow; ++f) {
                auto field = item->add();
                field->set_Name("GlobalNo");
                // A running number across the whole document: row 12, field 3 gives 123.
                field->set_Value(std::to_string(row * kFieldsPerRow + f));
            }
        }
        // Serialising belongs to the timed work; passing the size on keeps the result in use.
        benchmark::DoNotOptimize(root->ownerDocument()->saveToString().size());
    }
    state.SetItemsProcessed(state.iterations() * fields);
}

// Write callback for xmlSaveToIO, with the target string as context. The buffer is not
// null-terminated, so the length governs the append; returning that length tells libxml2 that
// every byte was taken.
int collect(void* context, const char* buffer, int length)
{
    static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(length));
    return length;
}

// The nodes are raw pointers owned by the document once linked into it, so one xmlFreeDoc at the
// end of the round releases them all.
void BM_OutXmlBareLibxml2(benchmark::State& state)
{
    const int fields = static_cast<int>(state.range(0));
    for (auto _ : state) {
        xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
        xmlNodePtr root = xmlNewDocNode(doc, nullptr, BAD_CAST "qor_project", nullptr);
        xmlDocSetRootElement(doc, root);
        xmlNewProp(root, BAD_CAST "version", BAD_CAST "1");
        // Nested calls read from the inside out: ContrList goes under the root, then Contr under
        // ContrList.
        xmlNodePtr contr =
            xmlNewChild(xmlNewChild(root, nullptr, BAD_CAST "ContrList", nullptr), nullptr, BAD_CAST "Contr", nullptr);
        xmlNewProp(contr, BAD_CAST "Name", BAD_CAST "КП-1");
        xmlNodePtr tables = xmlNewChild(
            xmlNewChild(xmlNewChild(contr, nullptr, BAD_CAST "TaskList", nullptr), nullptr, BAD_CAST "Task", nullptr),
            nullptr, BAD_CAST "TableList", nullptr);
        xmlNodePtr table = nullptr;
        for (int row = 0; row < fields / kFieldsPerRow; ++row) {
            if (row % kRowsPerTable == 0) {
                table = xmlNewChild(tables, nullptr, BAD_CAST "Table", nullptr);
                xmlNewProp(table, BAD_CAST "Name", BAD_CAST "InDiscrConfig");
            }
            xmlNodePtr item = xmlNewChild(table, nullptr, BAD_CAST "TableItem", nullptr);
            for (int f = 0; f < kFieldsPerRow; ++f) {
                xmlNodePtr field = xmlNewChild(item, nullptr, BAD_CAST "Field", nullptr);
                xmlNewProp(field, BAD_CAST "Name", BAD_CAST "GlobalNo");
                // xmlNewProp copies the value, so the temporary string only has to last until the
                // end of this statement.
                xmlNewProp(field, BAD_CAST "Value", BAD_CAST std::to_string(row * kFieldsPerRow + f).c_str());
            }
        }
        std::string out;
        // No close callback is needed because the target is a string in memory.
        xmlSaveCtxtPtr save = xmlSaveToIO(collect, nullptr, &out, "UTF-8", XML_SAVE_NO_DECL);
        xmlSaveDoc(save, doc);
        // Closing flushes what the save context still buffers, so it must come before the size is
        // read.
        xmlSaveClose(save);
        benchmark::DoNotOptimize(out.size());
        // Freed within the timed round; otherwise every iteration would leave a whole tree behind.
        xmlFreeDoc(doc);
    }
    state.SetItemsProcessed(state.iterations() * fields);
}

// Thirteen attributes are written per signal, while the reading benchmark calls thirty getters, so
// it also measures lookups of attributes that are absent.
const char* const kSignalAttributes[] = {"type",     "id",          "No",          "klema", "cfgNo",
                                         "function", "dataType",    "information", "pos",   "koef",
                                         "nominal",  "spa_channel", "firstParam"};

// A devices.xml of `types` device types with 100 signals each, a few attributes set per signal.
std::string devicesDocument(int types)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DevParams><DevicesList>";
    for (int t = 0; t < types; ++t) {
        xml += "<Device id=\"DEV-" + std::to_string(t) + "\" protocol=\"Modbus\" component=\"MODBUS_M\">";
        xml += "<Settings><Set Field=\"DeviceCONFIG::Timeout\" value=\"300\"/></Settings>";
        for (int s = 0; s < 100; ++s) {
            xml += "<Signal";
            // Every attribute of a signal carries the signal's index, as in type="7" id="7" for
            // the eighth one. Digits need no XML escaping.
            for (const char* name : kSignalAttributes)
                xml += std::string(" ") + name + "=\"" + std::to_string(s) + "\"";
            xml += "/>";
        }
        xml += "</Device>";
    }
    return xml + "</DevicesList></DevParams>\n";
}

// The text is built once, untimed, but parsed anew in each round. The time beyond
// BM_DevicesXmlParseOnly is therefore what walking the lists and reading the attributes costs.
void BM_DevicesXmlReadAllSignals(benchmark::State& state)
{
    const std::string xml = devicesDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto root = TXMLDocument::loadFromString(xml)->bindRoot<TXMLDevParams>();
        auto devices = root->get_DevicesList();
        // Summing the lengths makes every getter's result count towards a value that is kept.
        std::size_t total = 0;
        for (int d = 0; d < devices->count(); ++d) {
            auto device = devices->item(d);
            total += device->get_id().size() + device->get_protocol().size() + device->get_component().size();
            // Fetched once per device, so the inner loop measures item access and attribute reads.
            auto signals = device->get_Signal();
            for (int s = 0; s < signals->count(); ++s) {
                auto signal = signals->item(s);
                total +=
                    signal->get_type().size() + signal->get_id().size() + signal->get_No().size() +
                    signal->get_klema().size() + signal->get_cfgNo().size() + signal->get_function().size() +
                    signal->get_dataType().size() + signal->get_information().size() + signal->get_pos().size() +
                    signal->get_koef().size() + signal->get_nominal().size() + signal->get_spa_channel().size() +
                    signal->get_firstParam().size() + signal->get_No_bit().size() + signal->get_firstParam_a().size() +
                    signal->get_firstParam_b().size() + signal->get_firstParam_c().size() +
                    signal->get_firstParam_d().size() + signal->get_value_a().size() + signal->get_value_b().size() +
                    signal->get_value_c().size() + signal->get_value_d().size() + signal->get_firstParam_FR().size() +
                    signal->get_dataType_FR().size() + signal->get_spa_channel_FR().size() +
                    signal->get_No_bit_FR().size() + signal->get_count().size() + signal->get_No_from_count().size() +
                    signal->get_values_of_01().size() + signal->get_kvit_value().size();
            }
        }
        benchmark::DoNotOptimize(total);
    }
    // One item is one signal: 1000 device types make 100 000 per round. The 100 must match the
    // signal loop in devicesDocument.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 100);
    state.counters["MB"] = static_cast<double>(xml.size()) / 1e6;
}

void BM_DevicesXmlParseOnly(benchmark::State& state)
{
    const std::string xml = devicesDocument(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TXMLDocument::loadFromString(xml)->documentElement());
    state.SetItemsProcessed(state.iterations() * state.range(0) * 100);
}

} // namespace

BENCHMARK(BM_OutXmlBareLibxml2)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutXmlBindings)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// Both devices.xml benchmarks need the same argument, since their difference is only meaningful
// for the same document.
BENCHMARK(BM_DevicesXmlParseOnly)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DevicesXmlReadAllSignals)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
