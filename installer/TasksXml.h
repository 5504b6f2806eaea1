// tasks.xml, the runtime's list of installed components, which Pellimor reads too: the list of one run, read from its
// file once the installation knows the runtime's task folder and written back at the end of every run. As text, a
// later duplicate entry wins and a malformed tail ends the reading, keeping what came before; the file is written as
// a Windows-1251 document, one element per line, entries in the list's order.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace installer {

class InstallerLog;

// Installed components: module name -> the folder it was installed from, ordered by UTF-16 code units.
using TaskMap = std::map<QString, QString>;

struct TaskList {
    QString file; // tasks.xml in the runtime's task folder; empty while the registry has not named that folder
    // The file was read in this run (or is not there yet), so that writing it back loses nothing that it held.
    bool loaded = false;
    TaskMap tasks;
};

void parseTasksXml(const QString& text, TaskMap& tasks);
// A character outside Windows-1251 is written as a character reference, so that no path is changed on its way
// through the file.
QByteArray tasksXmlBytes(const TaskMap& tasks);
// True when every character of `text` is one an XML document can hold, so that the text comes back from the file as
// it went in. A control character such as U+0001 cannot be written even as a character reference.
bool xmlCanCarry(const QString& text);

// Fills the list from its file. A missing file is normal; one that is there but cannot be read is logged and will
// not be replaced by what this run knows, which is less.
void readTasksXml(TaskList& list, InstallerLog& log);
// Replaces the file with the list, up to three tries 100 ms apart; nothing without a task folder or when the file
// could not be read. The file keeps its permissions; one its user may not write is left as it was, and logged.
void writeTasksXml(const TaskList& list, InstallerLog& log);

} // namespace installer
