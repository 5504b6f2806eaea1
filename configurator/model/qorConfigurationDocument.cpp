// The configuration document out.xml: every controller of the substation with its settings, signal dictionaries
// and component tables, in ascending network address.
#include "model/qorConfiguration.h"

#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"

#include "platform/win/Paths.h"
#include "xml/OutXml.h"
#include "xml/XMLStreamedFile.h"

#include <optional>

namespace pellimor {

void qorConfiguration::saveConfigurationXml(const std::string& path, const std::atomic<std::uint8_t>* breakByte,
                                            bool checkOnly)
{
    logMessage(checkOnly ? msg::kCheckingConfiguration : msg::kWritingConfiguration);

    // Every table and dictionary item, and each controller's part as a whole, is let go once written: a build
    // writes it to the file first, a check only looks for its errors. The document is thus never whole in memory,
    // however large the substation.
    const std::shared_ptr<IXMLqor_project> document = Newqor_project();
    document->set_version(1);
    document->set_ProjectPath(projectPath);
    document->set_TemplatePath(templatePath);
    const std::shared_ptr<IXMLContrList> controllers = document->get_ContrList();
    // The document may carry the components' password: only its owner may read it.
    std::optional<TXMLStreamedFile> file;
    if (!checkOnly)
        file.emplace(document->ownerDocument(), platform::win::toPath(path), platform::win::FileAccess::Private);
    const TXMLItemOutlet outlet = file ? TXMLItemOutlet::streamTo(*file) : TXMLItemOutlet::discard();

    for (const auto& [address, controller] : m_controllersByAddress) {
        controller->writeXmlConfigData(*controllers->add(), breakByte, outlet);
        if (breakByte && breakByte->load() != 0)
            return; // a break saves nothing and says nothing more
        outlet.completed(*controllers);
    }
    if (file)
        file->commit();

    logMessage(checkOnly ? msg::kConfigurationChecked : msg::kConfigurationWritten);
}

} // namespace pellimor
