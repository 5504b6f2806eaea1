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

    // A check writes every controller's part to find its errors and keeps none of it: each part is built in a
    // document of its own, let go before the next, and its table and dictionary items are let go as they are
    // written, so a check of a large substation holds one item at a time.
    const auto newDocument = [] {
        const std::shared_ptr<IXMLqor_project> document = Newqor_project();
        document->set_version(1);
        document->set_ProjectPath(projectPath);
        document->set_TemplatePath(templatePath);
        return document;
    };
    std::shared_ptr<IXMLqor_project> document = checkOnly ? nullptr : newDocument();

    for (const auto& [address, controller] : m_controllersByAddress) {
        if (checkOnly)
            document = newDocument();
        const std::shared_ptr<IXMLContr> contr = document->get_ContrList()->add();
        controller->writeXmlConfigData(*contr, breakByte, !checkOnly);
        if (breakByte && breakByte->load() != 0)
            return; // a break saves nothing and says nothing more
    }

    // The document may carry the components' password: only its owner may read it.
    if (!checkOnly)
        document->ownerDocument()->saveToFile(platform::win::toPath(path), platform::win::FileAccess::Private);

    logMessage(checkOnly ? msg::kConfigurationChecked : msg::kConfigurationWritten);
}

} // namespace pellimor
