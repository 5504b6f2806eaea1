// The name a module library is installed under, never its shipped name: it is made from the identity stamp in the
// library's own file header, so that the runtime finds modules by identifier and kind and a newer version of a
// module replaces the older one.
//   "LLLLKKKKVVVV.so" or ".dll"     LibID, kind and version, four lower-case hexadecimal digits each;
//   "<shipped>LLLLKKKK.dll"         a Windows library of the older runtime interface ("00020025"), behind its shipped
//                                   name without the last suffix.
#pragma once

#include <QString>

namespace installer {

class InstallerLog;

struct ModuleFileName {
    QString name; // empty when the module file could not be read
    QString stem; // what every installed version of the module begins with
};

// The stamp is three little-endian 16-bit words (LibID, version, kind) at byte 54 of a "*.dll" (any letter case), at
// byte 10 of any other file; words beyond the end of a short file stay 0. A file that cannot be read is logged.
ModuleFileName makeModuleFileName(const QString& moduleFile, bool olderInterface, InstallerLog& log);

} // namespace installer
