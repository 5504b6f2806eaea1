// errorCodes.xml: the copy of the base description's results dictionary that a built project carries to the
// controller, where the e-mail notification module turns a component's result code into its text.
#include "catalogue/GlobalsState.h"

#include "kernel/ModelState.h"

#include "platform/win/Folders.h"
#include "platform/win/Paths.h"
#include "xml/ErrorCodesXml.h"

namespace pellimor::Globals {

bool saveResultsDic(const std::string& path)
{
    const auto& base = state().catalogue.baseTaskModule;
    if (!base || path.empty())
        return false;
    auto document = newResultsDicDocument();
    document->ownerDocument()->setAutoIndent(true);
    auto results = base->get_resultsDic();
    for (int i = 0; i < results->count(); ++i) {
        auto source = results->item(i);
        auto item = document->add();
        item->set_Code(source->get_Code()); // the binding reads the code as 16 bits
        item->set_Comment(source->get_Comment());
    }
    const auto file = platform::win::toPath(path);
    return outputFiles.createFolders(file.parent_path()) &&
           outputFiles.stage(file, document->ownerDocument()->saveToString());
}

} // namespace pellimor::Globals
