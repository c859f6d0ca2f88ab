/*
 * Keeps the recent list in memory and carries it to and from numbered ini keys. load replaces the
 * whole state, use and remove look files up by absolute path, and entries gives the pairs for the
 * caller to write. Paths from load and use must pass usable, because a line break would split the
 * stored line.
 */
#include "configfiles/recent_files.h"

#include <QDir>
#include <QFileInfo>

namespace configfiles {
namespace {

const QString kSection = QStringLiteral("Recent");
const QString kFolder = QStringLiteral("Folder");

QString fileKey(int slot) {
    return QStringLiteral("File%1").arg(slot + 1);
}

// A stored value is taken only as an absolute path on one line: anything else was not
// written by this program.
bool usable(const QString& path) {
    return !path.isEmpty() && QDir::isAbsolutePath(path) && !path.contains(QLatin1Char('\n')) &&
           !path.contains(QLatin1Char('\r'));
}

} // namespace

void RecentFiles::load(const config::IniValues& ini) {
    files_.clear();
    for (int slot = 0; slot < kMaxRecentFiles; ++slot) {
        const QString path = ini.readText(kSection, fileKey(slot)).value_or(QString());
        // The first of two equal entries wins and gaps close up: /a, empty, /a, /b gives /a, /b.
        if (usable(path) && !files_.contains(path)) {
            files_.append(path);
        }
    }
    const QString folder = ini.readText(kSection, kFolder).value_or(QString());
    folder_ = usable(folder) ? folder : QString();
    changed_ = false;
}

void RecentFiles::use(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!usable(absolute)) {
        return;
    }
    files_.removeAll(absolute);
    files_.prepend(absolute);
    while (files_.size() > kMaxRecentFiles) {
        files_.removeLast();
    }
    folder_ = QFileInfo(absolute).absolutePath();
    changed_ = true;
}

void RecentFiles::remove(const QString& path) {
    if (files_.removeAll(QFileInfo(path).absoluteFilePath()) > 0) {
        changed_ = true;
    }
}

std::vector<config::IniFile::Entry> RecentFiles::entries() const {
    std::vector<config::IniFile::Entry> out;
    for (int slot = 0; slot < kMaxRecentFiles; ++slot) {
        // Empty slots overwrite names left by a longer list: with three files, File4 to File8 are
        // blanked.
        out.push_back({kSection, fileKey(slot), slot < files_.size() ? files_[slot] : QString()});
    }
    out.push_back({kSection, kFolder, folder_});
    return out;
}

} // namespace configfiles
