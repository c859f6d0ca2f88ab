#include "history/history_store.h"

#include "config/file_access.h"
#include "history/display_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace history {
namespace {

constexpr qint64 kMaxFileSize = keptconfig::kMaxConfigFileSize;
// A name taken by another program between the look and the write is passed over this often.
constexpr int kNameAttempts = 8;

Recorded failure(const QString& error) {
    Recorded r;
    r.error = error;
    return r;
}

// Whether the file of the newest state already says everything the new state says: the same
// settings, and the same baud rate and contrast where the new state knows them. A state the
// reader refuses (its own unknown work mode) is compared as written.
bool holdsAlready(const QByteArray& newest, const State& state) {
    keptconfig::DeviceSettings device = state.device;
    const keptconfig::ParsedConfig parsed = keptconfig::parseConfigJson(newest);
    if (parsed.form) {
        device.baudIndex = device.baudIndex ? device.baudIndex : parsed.device.baudIndex;
        device.contrast = device.contrast ? device.contrast : parsed.device.contrast;
    }
    return keptconfig::configToJson(state.settings, device) == newest;
}

// Makes a file of this name with data, never over another: false with taken set when a file of
// the name is there already.
bool createNew(const QString& path, const QByteArray& data, bool& taken) {
    taken = QFileInfo::exists(path);
    if (taken) {
        return false;
    }
    const bool written = config::rewriteRegularFile(path, kMaxFileSize, [&](const QByteArray& old) {
        taken = !old.isEmpty();
        return taken ? old : data; // another writer's file stays as it is
    });
    taken = taken || (!written && QFileInfo::exists(path));
    return written && !taken;
}

} // namespace

Store::Store(QString root, int keptPerDisplay, Clock clock)
    : root_(std::move(root)), keptPerDisplay_(std::max(1, keptPerDisplay)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {
}

QString Store::displayFolder(const QString& identity) const {
    return root_ + QLatin1Char('/') + displayFolderName(identity);
}

std::vector<Entry> Store::entries(const QString& identity) const {
    std::vector<Entry> found;
    if (root_.isEmpty()) {
        return found;
    }
    const QString folder = displayFolder(identity);
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (const auto parsed = parseEntryFileName(name)) {
            found.push_back(Entry{folder + QLatin1Char('/') + name, *parsed});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return found;
}

Recorded Store::record(const QString& identity, const State& state, Kind kind) {
    if (root_.isEmpty()) {
        return failure(QStringLiteral("no folder for the history is known (no home folder)"));
    }
    if (identity.isEmpty()) {
        return failure(QStringLiteral("the display has no identity to keep its history under"));
    }
    const QString folder = displayFolder(identity);
    if (!QDir().mkpath(folder)) {
        return failure(QStringLiteral("cannot make the folder %1").arg(folder));
    }
    const std::vector<Entry> kept = entries(identity);
    std::optional<EntryName> newest;
    if (!kept.empty()) {
        newest = kept.back().name;
        const auto held = config::readRegularFile(kept.back().path, kMaxFileSize);
        if (held && holdsAlready(*held, state)) {
            if (kind == Kind::Saved && newest->kind == Kind::Read) {
                return markSaved(folder, kept.back());
            }
            Recorded r;
            r.outcome = Recorded::Outcome::AlreadyKept;
            r.path = kept.back().path;
            return r;
        }
    }
    Recorded r =
        keepNew(folder, newest, keptconfig::configToJson(state.settings, state.device), kind);
    if (r.outcome == Recorded::Outcome::Kept) {
        r.error = prune(identity);
    }
    return r;
}

Recorded Store::keepNew(const QString& folder, const std::optional<EntryName>& newest,
                        const QByteArray& data, Kind kind) {
    EntryName name = nextEntryAfter(newest, clock_(), kind);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString path = folder + QLatin1Char('/') + entryFileName(name);
        bool taken = false;
        if (createNew(path, data, taken)) {
            Recorded r;
            r.outcome = Recorded::Outcome::Kept;
            r.path = path;
            return r;
        }
        if (!taken) {
            return failure(QStringLiteral("cannot write %1").arg(path));
        }
        name = nextEntryAfter(name, name.msecs, kind);
    }
    return failure(QStringLiteral("no free name for a new state in %1").arg(folder));
}

// The save confirmed what the newest read found: that file takes the save's time and kind, so
// that the display's history holds the state once and knows it was saved.
Recorded Store::markSaved(const QString& folder, const Entry& newest) {
    const EntryName name = nextEntryAfter(newest.name, clock_(), Kind::Saved);
    const QString path = folder + QLatin1Char('/') + entryFileName(name);
    if (!QFile::rename(newest.path, path)) {
        return failure(QStringLiteral("cannot mark %1 as saved").arg(newest.path));
    }
    Recorded r;
    r.outcome = Recorded::Outcome::AlreadyKept;
    r.path = path;
    return r;
}

// Removes the oldest states beyond the bound; the newest saved state and the one before it
// stay. Says which file could not be removed, if any.
QString Store::prune(const QString& identity) const {
    const std::vector<Entry> kept = entries(identity);
    std::set<std::size_t> keep;
    for (std::size_t i = kept.size() > std::size_t(keptPerDisplay_)
                             ? kept.size() - std::size_t(keptPerDisplay_)
                             : 0;
         i < kept.size(); ++i) {
        keep.insert(i);
    }
    for (std::size_t i = kept.size(); i-- > 0;) {
        if (kept[i].name.kind == Kind::Saved) {
            keep.insert(i);
            if (i > 0) {
                keep.insert(i - 1);
            }
            break;
        }
    }
    QString error;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!keep.count(i) && !QFile::remove(kept[i].path) && error.isEmpty()) {
            error = QStringLiteral("cannot remove the old state %1").arg(kept[i].path);
        }
    }
    return error;
}

std::optional<Entry> Store::previousBeforeLastSave(const QString& identity) const {
    const std::vector<Entry> kept = entries(identity);
    for (std::size_t i = kept.size(); i-- > 0;) {
        if (kept[i].name.kind == Kind::Saved) {
            return i > 0 ? std::optional<Entry>(kept[i - 1]) : std::nullopt;
        }
    }
    return std::nullopt;
}

QString Store::openFolder(const QString& identity) const {
    if (root_.isEmpty()) {
        return QString();
    }
    const QString folder = displayFolder(identity);
    if (QFileInfo(folder).isDir()) {
        return folder;
    }
    return QFileInfo(root_).isDir() ? root_ : QString();
}

} // namespace history
