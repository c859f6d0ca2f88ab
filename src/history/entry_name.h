#pragma once
// The file names of a display's kept states: "<UTC time to the millisecond>-<sequence>-<kind>"
// with the extension of the window's configuration files, for instance
// "2027-01-02T19-12-46.123Z-00-read.tarvikcfg". Every part has a fixed width, so the names
// sort as the states were kept; the sequence tells apart states kept within one millisecond.
// No colon: Windows allows none in a file name.
#include <QString>

#include <compare>
#include <optional>

namespace history {

// How the tool learned the state: from a read, or from a save the display confirmed.
enum class Kind { Read, Saved };

inline constexpr int kSequencesPerMs = 100;

// The extension of configuration files, shared with the window's own files.
inline constexpr QStringView kConfigExtension = u".tarvikcfg";

struct EntryName {
    qint64 msecs = 0; // since the epoch, UTC
    int sequence = 0; // 0 .. kSequencesPerMs - 1
    Kind kind = Kind::Read;

    // The order of the names: time, then sequence (the kind never decides between two states).
    std::strong_ordering operator<=>(const EntryName& o) const {
        if (msecs != o.msecs) {
            return msecs <=> o.msecs;
        }
        if (sequence != o.sequence) {
            return sequence <=> o.sequence;
        }
        return int(kind) <=> int(o.kind);
    }
    bool operator==(const EntryName&) const = default;
};

// The name of the entry; the time must lie in the years 0001 to 9999.
QString entryFileName(const EntryName& e);

// The entry a file name names, or nothing for any other file (which the history leaves alone).
std::optional<EntryName> parseEntryFileName(const QString& name);

// The next place after last for a state learned at nowMsecs: now, or just after last when the
// clock stands at or before it (two states within one millisecond, or a clock set back), so
// that the newest state always has the last name.
EntryName nextEntryAfter(const std::optional<EntryName>& last, qint64 nowMsecs, Kind kind);

} // namespace history
