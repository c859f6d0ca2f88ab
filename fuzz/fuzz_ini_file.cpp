// Any bytes as config.ini: reading never fails hard, writing one key makes that key read back
// as written, and a key that could be read before still reads the same afterwards.
#include "config/ini_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

const QString kSection = QStringLiteral("Options");
const QString kKeys[] = {QStringLiteral("ScreenTop"), QStringLiteral("ScreenLeft"),
                         QStringLiteral("Language")};

// On a memory file system where there is one: every write of the file ends in a sync, which
// on a disk would make each run take milliseconds instead of microseconds.
const QString& scratchPath() {
    static const QString path = [] {
        const QString shm = QStringLiteral("/dev/shm");
        const QDir dir = QFileInfo(shm).isWritable() ? QDir(shm) : QDir::temp();
        return dir.filePath(QStringLiteral("tarvik_fuzz_ini_%1.ini").arg(::getpid()));
    }();
    return path;
}

void writeFile(const QString& path, const std::uint8_t* data, std::size_t size) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::abort(); // the scratch file itself failed: not a finding
    }
}

void removeScratch() {
    QFile::remove(scratchPath());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString& path = scratchPath();
    writeFile(path, data, size);
    config::IniFile ini(path);

    std::optional<int> before[3];
    for (int i = 0; i < 3; ++i) {
        before[i] = ini.readInteger(kSection, kKeys[i]);
    }
    // The value written depends on the input, so both signs and many widths are tried.
    const int value = size == 0 ? 0 : static_cast<int>(data[0]) * (data[size - 1] - 128) * 1013;
    if (!ini.writeInteger(kSection, kKeys[0], value)) {
        std::abort(); // a readable regular file of ours is always writable
    }
    if (ini.readInteger(kSection, kKeys[0]) != value) {
        std::abort();
    }
    for (int i = 1; i < 3; ++i) {
        if (before[i] && ini.readInteger(kSection, kKeys[i]) != before[i]) {
            std::abort(); // another key lost its value
        }
    }
    return 0;
}
