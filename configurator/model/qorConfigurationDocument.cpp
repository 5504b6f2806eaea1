// The configuration document out.xml: every controller of the substation with its settings, signal dictionaries
// and component tables, in ascending network address.
#include "model/qorConfiguration.h"

#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"

#include "platform/win/Paths.h"
#include "xml/OutXml.h"

namespace pellimor {

void qorConfiguration::saveConfigurationXml(const std::string& path, const std::atomic<std::uint8_t>* breakByte,
                                            bool checkOnly)
{
    logMessage(checkOnly ? msg::kCheckingConfiguration : msg::kWritingConfiguration);

    const std::shared_ptr<IXMLqor_project> document = Newqor_project();
    document->set_version(1);
    document->set_ProjectPath(projectPath);
    document->set_TemplatePath(templatePath);
    const std::shared_ptr<IXMLContrList> controllers = document->get_ContrList();

    for (const auto& [address, controller] : m_controllersByAddress) {
        const std::shared_ptr<IXMLContr> contr = controllers->add();
        controller->writeXmlConfigData(*contr, breakByte);
        if (breakByte && breakByte->load() != 0)
            return; // a break saves nothing and says nothing more
    }

    // The document may carry the components' password: only its owner may read it.
    if (!checkOnly)
        document->ownerDocument()->saveToFile(platform::win::toPath(path), platform::win::FileAccess::Private);

    logMessage(checkOnly ? msg::kConfigurationChecked : msg::kConfigurationWritten);
}

} // namespace pellimor
