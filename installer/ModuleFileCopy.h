// Putting module files in place: one file (descriptors, libraries, schemes), a folder of module libraries renamed
// after their header stamps with older versions removed, and a component's display schemes. Every copy replaces its
// target atomically (a temporary file in the target folder, fsync, rename), so that the runtime never loads half a
// module and a failed copy leaves the installed version in place. In remove mode the same calls delete what a copy
// would have put there; with silent clean the shipped files go too.
#pragma once

#include "installer/Switches.h"

#include <QString>
#include <QStringList>

namespace installer {

class InstallerLog;

class ModuleFileCopy {
public:
    // No source outside `componentsRoot` is copied (no such check when it is empty).
    ModuleFileCopy(InstallerLog& log, const Switches& switches, QString componentsRoot);

    // True when the target is in place (install mode) or gone (remove mode). A failed copy is logged when the
    // target's folder exists or `reportAlways` is set. With silent clean the shipped file is deleted too, unless
    // `keepShipped` says a further copy of it is still to be made.
    bool copyModuleFile(const QString& source, const QString& target, bool reportAlways, bool keepShipped = false);
    // Installs every library of `sourceDir` whose name ends with `suffix` (".so", ".dll") under its stamp's name.
    void copyModuleLibraries(const QString& targetDir, const QString& sourceDir, const QString& suffix);
    // Copies (or removes) the schemes of the component in `componentDir` in `targetDir`, keeping the shipped ones;
    // the names of those whose copy failed.
    QStringList copySchemes(const QString& componentDir, const QString& targetDir);
    // With silent clean: deletes the component's shipped schemes once both scheme folders have their copies, except
    // those named in `failed`.
    void dropShippedSchemes(const QString& componentDir, const QStringList& failed);

private:
    bool sourceAllowed(const QString& source);
    void removeOlderVersions(const QString& targetDir, const QString& stem, const QString& suffix, const QString& keep);

    InstallerLog& m_log;
    Switches m_switches;
    QString m_componentsRoot;
};

} // namespace installer
