#include "output/AddonsXml.h"

#include "kernel/ModelState.h"

#include "platform/text/Text.h"
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"

namespace pellimor {

namespace {

// The configurator reads the file line by line as written here: the indents and the blanks of the caption are
// part of it.
constexpr const char* kLines[] = {
    R"xml(<?xml version="1.0" encoding="Windows-1251"?>)xml",
    R"xml(<Addons version="2">)xml",
    R"xml(   <Autofill Active="true">)xml",
    R"xml(       <VariableList>)xml",
    R"xml(           <Variable Name="LA" Caption="Введите уникальный 'Сетевой адрес' (от 30 001  до  32 000)" )xml"
    R"xml(Formula="" Value="" Input="true" ObjectID="19" CompID="19" InstNo="0" BagID="1" FieldName="NetAddress" )xml"
    R"xml(Row="1"/>)xml",
    R"xml(       </VariableList>)xml",
    R"xml(   </Autofill>)xml",
    R"xml(   <BaseView/>)xml",
    R"xml(</Addons>)xml",
};

} // namespace

std::string addonsXmlContent()
{
    std::string text;
    for (const char* line : kLines) {
        text += line;
        text += "\r\n";
    }
    return platform::text::toCp1251(text);
}

void writeAddonsXml()
{
    const auto folder = platform::win::joinPath(projectPath, "KVR");
    if (projectPath.empty() || !platform::win::folderExists(folder))
        return;
    outputFiles.stage(folder / "addons.xml", addonsXmlContent());
}

} // namespace pellimor
