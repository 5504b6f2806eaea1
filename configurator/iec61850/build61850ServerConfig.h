// The IEC 61850 server model of one controller: built from the controller's signals and the control blocks of the
// Server61850 sheet, and filed as the controller's generated file "61850.scfg".
#pragma once

namespace pellimor {

class qorController;

// Builds the model and, when the controller has logical nodes, files "61850.scfg" and declares the controller's
// "IEC61850_Server" component. Problems are row errors; the build always goes on to the end.
void build61850ServerConfig(qorController& controller);

} // namespace pellimor
