/*
 * Turns the executable's folder into either a function that makes an emulator bridge or an error
 * text for the user. The cached entry point passes the folder to the uncached one, which lists the
 * candidate paths and hands the first that is a file to the loader. The loader resolves two
 * symbols and compares the module's ABI number before it gives out the maker function. A failure
 * comes back as a result whose function pointer is null, so callers test that pointer first.
 */
#include "startup/emulator_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace startup {
namespace {

EmulatorModule failed(const QString& error) {
    EmulatorModule m;
    m.error = error;
    return m;
}

// A regular file (after links) at an absolute path: a folder or a missing file is no module.
bool isModuleFile(const QString& path) {
    const QFileInfo info(path);
    return info.isAbsolute() && info.isFile();
}

EmulatorModule loadFile(const QString& path) {
    // The library stays loaded when this object goes (QLibrary unloads only when asked): the
    // bridge's code stays in the bus's output observer.
    QLibrary library(path);
    if (!library.load()) {
        return failed(QStringLiteral("Cannot load the emulator module %1: %2")
                          .arg(QDir::toNativeSeparators(path), library.errorString()));
    }
    const auto abi =
        reinterpret_cast<hidlink::EmulatorAbiFunction>(library.resolve("tarvik_emulator_abi"));
    const auto make = reinterpret_cast<hidlink::MakeEmulatorLinkFunction>(
        library.resolve("tarvik_emulator_make"));
    // The order matters: abi is called only after both symbols are known to be there, and make is
    // handed out only when the numbers agree.
    if (abi == nullptr || make == nullptr || abi() != hidlink::kEmulatorModuleAbi) {
        return failed(QStringLiteral("The emulator module %1 is not the one of this program "
                                     "(another version, or not a Tarvik module)")
                          .arg(QDir::toNativeSeparators(path)));
    }
    EmulatorModule m;
    m.make = make;
    return m;
}

} // namespace

QString emulatorModuleFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("tarvik-emulator.dll");
#else
    return QStringLiteral("tarvik-emulator.so");
#endif
}

QStringList emulatorModuleCandidates(const QString& appDir) {
    const QDir dir(appDir);
    // For appDir /opt/x/bin on Linux this first entry is /opt/x/bin/tarvik-emulator.so; cleanPath
    // folds the ".." of the next one, so that it starts at /opt/x.
    QStringList candidates{QDir::cleanPath(dir.filePath(emulatorModuleFileName()))};
#ifndef Q_OS_WIN
    // The package's library folder, fixed when the program is built, beside bin/.
    candidates.append(QDir::cleanPath(dir.filePath(
        QStringLiteral("../" TARVIK_EMULATOR_MODULE_DIR "/") + emulatorModuleFileName())));
#endif
    return candidates;
}

EmulatorModule loadEmulatorModuleFrom(const QString& appDir) {
    // A relative folder would be resolved against the current folder, so it is refused before a
    // path is built from it.
    if (!QFileInfo(appDir).isAbsolute()) {
        return failed(QStringLiteral("The emulator module is looked for beside the program, "
                                     "whose folder is unknown"));
    }
    const QStringList candidates = emulatorModuleCandidates(appDir);
    for (const QString& path : candidates) {
        // The first file found decides: if it fails to load, its error is returned and later
        // candidates are not tried.
        if (isModuleFile(path)) {
            return loadFile(path);
        }
    }
    return failed(QStringLiteral("The emulator module is missing: --emulator needs %1, looked "
                                 "for at %2")
                      .arg(emulatorModuleFileName(),
                           QDir::toNativeSeparators(candidates.join(QStringLiteral(" and ")))));
}

EmulatorModule loadEmulatorModule() {
    // The static is initialised on the first call, so a failure is kept as well: a module
    // installed later is not seen until the program restarts.
    static const EmulatorModule loaded =
        loadEmulatorModuleFrom(QCoreApplication::applicationDirPath());
    return loaded;
}

} // namespace startup
