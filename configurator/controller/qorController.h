// One node of the substation network (a controller, an operator station, an archive node or a Windows server),
// made from its Unit-sheet row, owning the lines that the Interface sheet describes for it.
//
// What stands here so far is the part the workbook reader calls: the node row, the line lookup by port and the
// entry points through which the Interface reader hands rows on. The node's construction proper, its lines, its
// component tables and its services come with the controller's own work; until then the entry points accept
// their row and make nothing.
#pragma once

#include "kernel/mapColumnPCell.h"

#include <map>
#include <string>
#include <string_view>

namespace pellimor {

class qorConfiguration;
class qorInterface;
struct _TaskTable;

class qorController {
public:
    // origin: 0 for a node of the workbook, 1 for one the model generates, 2 for the operator-station stub.
    qorController(qorConfiguration* owner, const _mapColumnPCell& nodeRow, int origin);
    virtual ~qorController();
    qorController(const qorController&) = delete;
    qorController& operator=(const qorController&) = delete;

    // Makes the line an Interface row describes (its port, protocol and role); the reader passes no second
    // port name. Returns the line, or null when the row was refused.
    virtual qorInterface* addInterface(const _mapColumnPCell& row, const std::string& virtualName);
    // The line of that port name (through the port aliases), or null.
    qorInterface* findInterface(std::string_view port) const;
    // Appends a row to a single-row setting table of the controller's component.
    void appendTableRecordPlain(const _TaskTable& table, const _mapColumnPCell& row, int tableNumber);

    const _mapColumnPCell& nodeRow() const { return m_nodeRow; }

    qorConfiguration* m_configuration;
    _mapColumnPCell m_nodeRow;
    int m_origin;
    // Lines by controller port; owned.
    std::map<std::string, qorInterface*, std::less<>> m_lines;
    // Port aliases: a port as typed -> the port used.
    std::map<std::string, std::string, std::less<>> m_portAliases;
};

// The text of the controller's node row under "#node_id".
std::string getNodeIdText(const qorController& controller);

// True when the row's controller type, as the workbook spells it (the untranslated cell), upper-cased, is an
// archive kind: "ЗНЕВ", "ЗНЕВ_10" or "KVR_СЕРВЕР".
bool isArchiveController(const _mapColumnPCell& nodeRow);

} // namespace pellimor
