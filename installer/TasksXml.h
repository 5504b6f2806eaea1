// tasks.xml, the runtime's list of installed components, as text: read from the document's text (entries of a later
// duplicate win, a malformed tail ends the reading and keeps what came before) and written as the bytes of a
// Windows-1251 document, one element per line, entries in the map's order.
#pragma once

#include "installer/TaskModuleInstaller.h"

#include <QByteArray>
#include <QString>

namespace installer {

void parseTasksXml(const QString& text, TaskMap& tasks);
// A character outside Windows-1251 is written as a character reference, so that no path is changed on its way
// through the file.
QByteArray tasksXmlBytes(const TaskMap& tasks);

} // namespace installer
