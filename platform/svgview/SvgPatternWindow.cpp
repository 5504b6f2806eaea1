/*
 * Lists the .svg files of a folder in a Qt list; activating an entry loads the file, lends its
 * element tree to the callback and frees it. Each list is in a process-wide set from construction
 * to destruction, so isPatternWindow() can compare a bare handle without dereferencing it.
 */
#include "platform/svgview/SvgPatternWindow.h"

#include "platform/svgview/SvgDocument.h"
#include "platform/win/Folders.h"
#include "platform/win/Notifier.h"

#include <QApplication>
#include <QListWidget>

#include <set>

namespace platform::svgview {

namespace {

std::set<const void*>& windows()
{
    static std::set<const void*> all;
    return all;
}

class PatternList : public QListWidget {
public:
    PatternList(QWidget* parent, bool deleteOnClose) : QListWidget(parent)
    {
        windows().insert(this);
        setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    }
    ~PatternList() override { windows().erase(this); }
};

} // namespace

void choosePattern(const std::filesystem::path& file, TqorSvgSelectPattersNotifyG callback)
{
    std::string error;
    const std::unique_ptr<SvgDocument> document = SvgDocument::loadFile(file, error);
    if (!document) {
        platform::win::notifier().messageBox(error, "SVG", platform::win::BoxIcon::Error,
                                             platform::win::BoxButtons::Ok);
        return;
    }
    TqorSvgXmlNode* tree = document->xmlTree();
    if (callback)
        callback(tree);
    freeXmlTree(tree);
}

QWidget* createPatternWindow(const std::filesystem::path& folder, TqorSvgSelectPattersNotifyG callback, QWidget* parent,
                             bool deleteOnClose)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto* list = new PatternList(parent, deleteOnClose);
    for (const std::string& name : platform::win::folderEntries(folder, ".svg")) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), list);
        // The entry shows only the file name, so the full path travels with it for the activation
        // handler below.
        item->setData(Qt::UserRole, QString::fromStdString((folder / name).string()));
    }
    // With the list as context the connection ends when the list is destroyed.
    QObject::connect(list, &QListWidget::itemActivated, list, [callback](QListWidgetItem* item) {
        choosePattern(item->data(Qt::UserRole).toString().toStdString(), callback);
    });
    return list;
}

bool isPatternWindow(const void* handle)
{
    return windows().count(handle) != 0;
}

void closePatternWindow(QWidget* window)
{
    // A list made with deleteOnClose is deleted by Qt once closed, so its pointer must not be used
    // afterwards; any other is only hidden.
    window->close();
}

} // namespace platform::svgview
