/*
 * Builds a module library's installed name from three 16-bit words read out of its header. The
 * suffix picks the place of the stamp, the words are put together independently of the host's byte
 * order, and the interface flag picks which of them enter the name and its stem.
 */
#include "installer/ModuleFileName.h"

#include "installer/InstallerFiles.h"
#include "installer/InstallerLog.h"

#include <QFileInfo>

#include <array>
#include <cstdint>

namespace installer {

namespace {

QString hex4(std::uint16_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

} // namespace

ModuleFileName makeModuleFileName(const QString& moduleFile, bool olderInterface, InstallerLog& log)
{
    const QFileInfo info(moduleFile);
    const bool windowsLibrary = info.suffix().compare(u"dll", Qt::CaseInsensitive) == 0;
    const qint64 offset = windowsLibrary ? 54 : 10;
    const FileRead read = readFileWithRetries(moduleFile, offset + 6, false);
    if (!read.ok) {
        log.logFileError(moduleFile, read.error);
        return {};
    }
    std::array<std::uint16_t, 3> words{};
    for (qsizetype i = 0; i < 6; ++i) {
        if (offset + i < read.bytes.size()) {
            const auto byte = static_cast<std::uint8_t>(read.bytes[offset + i]);
            // Low byte first: the bytes 34 12 give 0x1234.
            words[static_cast<std::size_t>(i / 2)] |= static_cast<std::uint16_t>(byte << (8 * (i % 2)));
        }
    }
    const auto [libId, version, kind] = words;
    ModuleFileName result;
    if (olderInterface) {
        result.stem = info.completeBaseName() + hex4(libId);
        result.name = result.stem + hex4(kind);
    } else {
        result.stem = hex4(libId);
        // LibID 0x12, kind 1 and version 0x203 give 001200010203 with the stem 0012; kind goes
        // before version although the header stores it last.
        result.name = result.stem + hex4(kind) + hex4(version);
    }
    result.name += windowsLibrary ? QStringLiteral(".dll") : QStringLiteral(".so");
    return result;
}

} // namespace installer
