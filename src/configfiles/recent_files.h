#pragma once
// The configuration files opened or saved lately, newest first, and the folder the file dialog
// used last. Both are kept in config.ini under a section of their own ([Recent] File1=...,
// Folder=...), written only once something was opened or saved, so that a config.ini of a run
// that used no file keeps exactly its keys of the window's position and language.
#include "config/ini_file.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace configfiles {

inline constexpr int kMaxRecentFiles = 8;

class RecentFiles {
public:
    // Takes the list and the folder stored in the file; empty and absent entries are skipped,
    // as are names that are no absolute path.
    void load(const config::IniValues& ini);

    const QStringList& files() const { return files_; }
    const QString& lastFolder() const { return folder_; }

    // path goes to the front (once), the oldest beyond kMaxRecentFiles is dropped, and its
    // folder becomes the dialog's last one.
    void use(const QString& path);
    // A file that could not be opened leaves the list.
    void remove(const QString& path);

    // True once the list or the folder changed in this run.
    bool changed() const { return changed_; }
    // The keys to store: every slot File1..File8 (emptied beyond the list) and Folder.
    std::vector<config::IniFile::Entry> entries() const;

private:
    QStringList files_;
    QString folder_;
    bool changed_ = false;
};

} // namespace configfiles
