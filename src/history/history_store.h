#pragma once
// The history of what each display held: every state the tool learns of a display (the answer
// to a read, or a save the display confirmed) is kept as a configuration file, the same JSON
// the window opens and saves, in a folder of its own per display identity:
//   <root>/<display folder>/<time>-<sequence>-<read|saved>.tarvikcfg
// (history_root.h names the root, display_folder.h the display's folder, entry_name.h the file
// names). A state that the newest kept one already holds is not kept again; when a confirmed
// save repeats the newest read, that read is marked saved instead. Each display keeps its
// newest states up to a bound, and always the last saved state and the one before it, so that
// "the settings before the last save" survive any number of reads. Nothing here stops the
// caller: a state that cannot be kept comes back as a result to log.
#include "history/entry_name.h"
#include "keptconfig/config_file.h"
#include "protocol/settings_block.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace history {

inline constexpr int kDefaultKeptPerDisplay = 50;

// What the tool learned of a display: the work-mode settings and what it knows of the baud rate
// and the contrast (a "Read settings" alone knows neither).
struct State {
    protocol::WorkModeSettings settings;
    keptconfig::DeviceSettings device;
};

struct Entry {
    QString path; // the configuration file
    EntryName name;
};

struct Recorded {
    enum class Outcome {
        Kept,        // a new file holds the state
        AlreadyKept, // the newest kept state holds it already (and is marked saved for a save)
        Failed,      // nothing was kept: error says why
    };
    Outcome outcome = Outcome::Failed;
    QString path;  // the file that holds the state
    QString error; // Failed: why; Kept: set when an old state could not be removed
};

class Store {
public:
    // Milliseconds since the epoch, UTC.
    using Clock = std::function<qint64()>;

    // root: the history folder (defaultHistoryRoot() for the user's own); an empty root keeps
    // nothing. keptPerDisplay: how many of a display's newest states are kept (at least 1).
    explicit Store(QString root, int keptPerDisplay = kDefaultKeptPerDisplay, Clock clock = {});

    const QString& root() const { return root_; }

    // The folder of the display's states, whether it exists yet or not.
    QString displayFolder(const QString& identity) const;

    // Keeps the state the display with this identity holds, learned as kind says.
    Recorded record(const QString& identity, const State& state, Kind kind);

    // The display's kept states, oldest first.
    std::vector<Entry> entries(const QString& identity) const;

    // The state the display held before the last save it confirmed: the newest state kept
    // before the newest saved one. Nothing when no save of the display is kept (the tool never
    // wrote over what it learned of it, so there is nothing to go back to) or nothing was
    // learned before that save.
    std::optional<Entry> previousBeforeLastSave(const QString& identity) const;

    // Where a dialog that opens configurations starts for this display: its folder when it
    // has one, else the history's root when that exists, else empty (the caller's own choice).
    QString openFolder(const QString& identity) const;

private:
    Recorded keepNew(const QString& folder, const std::optional<EntryName>& newest,
                     const QByteArray& data, Kind kind);
    Recorded markSaved(const QString& folder, const Entry& newest);
    QString prune(const QString& identity) const;

    QString root_;
    int keptPerDisplay_;
    Clock clock_;
};

} // namespace history
