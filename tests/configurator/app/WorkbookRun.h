// One build of a small workbook of tests/fixtures/run_workbooks.py through Pellimor's console face, with a copy of
// the sample installation and the configurator stand-in reporting a successful import: what the run printed and
// its exit status, the component tables of out.xml by controller, the row errors written back into the workbook,
// and the folders that the run wrote its files into. A test suite builds its workbook once and asserts many cases
// on the files of that one run.
#pragma once

#include "OutXmlTables.h"
#include "SampleInstallation.h"

#include "TestSupport.h"

#include "app/DirsFile.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace runtest {

namespace fs = std::filesystem;

// A written XML file, parsed, asked with XPath.
class XmlFile {
public:
    explicit XmlFile(const fs::path& path)
        : m_doc(fs::exists(path) ? xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS) : nullptr,
                xmlFreeDoc)
    {
    }
    bool parsed() const { return m_doc != nullptr; }

    // Per element the path selects: its attributes as "name=value", joined by blanks in document order.
    std::vector<std::string> attributes(const std::string& path) const
    {
        std::vector<std::string> texts;
        for (const xmlNode* node : select(path)) {
            std::string text;
            for (const xmlAttr* a = node->properties; a; a = a->next)
                text += (text.empty() ? "" : " ") + std::string(reinterpret_cast<const char*>(a->name)) + "=" +
                        outxml::attribute(node, reinterpret_cast<const char*>(a->name));
            texts.push_back(text);
        }
        return texts;
    }
    // Per node the path selects (an element or an attribute): its text.
    std::vector<std::string> values(const std::string& path) const
    {
        std::vector<std::string> texts;
        for (const xmlNode* node : select(path)) {
            xmlChar* content = xmlNodeGetContent(node);
            texts.emplace_back(content ? reinterpret_cast<const char*>(content) : "");
            xmlFree(content);
        }
        return texts;
    }

private:
    std::vector<const xmlNode*> select(const std::string& path) const
    {
        std::vector<const xmlNode*> nodes;
        if (!m_doc)
            return nodes;
        std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(m_doc.get()),
                                                                                 xmlXPathFreeContext);
        std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> found(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context.get()), xmlXPathFreeObject);
        if (found && found->nodesetval) {
            for (int i = 0; i < found->nodesetval->nodeNr; ++i)
                nodes.push_back(found->nodesetval->nodeTab[i]);
        }
        return nodes;
    }

    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> m_doc;
};

class WorkbookRun {
public:
    // Writes the named workbook in place of the sample's and builds it, with an OPC-model folder and a project
    // folder that has its runtime platform's folder "KVR", as the configurator keeps a project. Given poster files
    // (their names "index_name.svg"), the run also names an operator-workstation project whose "SVG" folder holds
    // them. With `check` the run only checks the workbook ("-errors_only").
    explicit WorkbookRun(const std::string& workbook, const std::vector<std::string>& posters = {}, bool check = false)
    {
        m_sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
        fs::remove(m_sample.workbook());
        testsupport::runFixtureScript("run_workbooks.py", {workbook, m_sample.workbook().string()});
        for (const std::string& poster : posters) {
            fs::create_directories(workstation() / "SVG");
            testsupport::writeFile(workstation() / "SVG" / poster, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
        }
        pellimor::writeDirsFile((m_sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
                                {m_sample.workbook().string(), project().string(), model().string(),
                                 posters.empty() ? std::string() : workstation().string()});
        fs::create_directories(project() / "KVR");
        std::vector<std::string> command{PELLIMOR_CLI_PROGRAM, m_sample.workbook().string()};
        if (check)
            command.push_back("-errors_only");
        m_result = testsupport::runCommand(command);
        m_controllers = outxml::readControllers(outXml());
    }

    const std::string& output() const { return m_result.output; }
    int exitCode() const { return m_result.exitCode; }

    fs::path outXml() const { return m_sample.runtime() / "qor" / "Pellimor" / "out.xml"; }
    fs::path model() const { return m_sample.dir.path() / "Модель"; }
    fs::path project() const { return m_sample.project(); }
    fs::path workstation() const { return m_sample.dir.path() / "Проект АРМ"; }
    const sampletest::SampleInstallation& sample() const { return m_sample; }

    bool hasController(const std::string& name) const { return m_controllers.count(name) != 0; }
    // The items of one table of a controller, "component:instance/table:number" (see outxml::Tables).
    std::vector<std::string> rows(const std::string& controller, const std::string& table) const
    {
        const auto it = m_controllers.find(controller);
        return it == m_controllers.end() ? std::vector<std::string>{} : outxml::rowsOf(it->second, table);
    }

    // The row errors the run wrote back into the data rows of a sheet of the workbook (from its first data row on):
    // row number -> text, line breaks as " | ".
    std::map<int, std::string> rowErrors(const std::string& sheet, int firstDataRow) const
    {
        const auto read =
            testsupport::runFixtureScript("project_output.py", {"errors", m_sample.workbook().string(), sheet});
        std::map<int, std::string> errors;
        std::istringstream in(read.output);
        for (std::string line; std::getline(in, line);) {
            const auto tab = line.find('\t');
            if (tab != std::string::npos && std::stoi(line.substr(0, tab)) >= firstDataRow)
                errors[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
        }
        return errors;
    }

private:
    sampletest::SampleInstallation m_sample;
    testsupport::CommandResult m_result;
    std::map<std::string, outxml::Tables> m_controllers;
};

// One table of one controller of out.xml and the items the run must have written into it, in order.
struct TableCase {
    const char* what;
    const char* controller;
    const char* table;
    std::vector<std::string> rows;
};

inline void expectTables(const WorkbookRun& run, const std::vector<TableCase>& cases)
{
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run.rows(c.controller, c.table), c.rows) << c.controller << " " << c.table;
    }
}

// A test suite over one build of one workbook, made before its first test and dropped after its last.
template <const char* Workbook> class WorkbookSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_run = new WorkbookRun(Workbook); }
    static void TearDownTestSuite()
    {
        delete s_run;
        s_run = nullptr;
    }
    static const WorkbookRun& run() { return *s_run; }

private:
    static inline WorkbookRun* s_run = nullptr;
};

} // namespace runtest
