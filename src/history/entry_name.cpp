#include "history/entry_name.h"

#include <QDateTime>
#include <QTimeZone>

namespace history {
namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH-mm-ss.zzz'Z'");

QString kindName(Kind k) {
    return k == Kind::Saved ? QStringLiteral("saved") : QStringLiteral("read");
}

// The name's fixed part, "2027-01-02T19-12-46.123Z-00-": 'd' stands for an ASCII digit, every
// other character for itself.
constexpr QStringView kFixedPart = u"dddd-dd-ddTdd-dd-dd.dddZ-dd-";

bool fixedPartMatches(QStringView name) {
    if (name.size() < kFixedPart.size()) {
        return false;
    }
    for (qsizetype i = 0; i < kFixedPart.size(); ++i) {
        const QChar c = name[i];
        const bool ok = kFixedPart[i] == u'd' ? (c >= u'0' && c <= u'9') : c == kFixedPart[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The number written in the digits name[from, from + count), which fixedPartMatches checked.
int digits(QStringView name, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        value = value * 10 + (name[i].unicode() - u'0');
    }
    return value;
}

std::optional<Kind> kindOf(QStringView rest) {
    if (!rest.endsWith(kConfigExtension)) {
        return std::nullopt;
    }
    const QStringView kind = rest.chopped(kConfigExtension.size());
    for (const Kind k : {Kind::Read, Kind::Saved}) {
        if (kind == kindName(k)) {
            return k;
        }
    }
    return std::nullopt;
}

} // namespace

QString entryFileName(const EntryName& e) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(e.msecs, QTimeZone::utc());
    return QStringLiteral("%1-%2-%3%4")
        .arg(time.toString(kTimeFormat))
        .arg(e.sequence, 2, 10, QLatin1Char('0'))
        .arg(kindName(e.kind), kConfigExtension);
}

// Read by hand rather than by a regular expression: the window reads the names of a display's
// states each time the display connects, and the expression engine would be loaded and compiled
// for that alone. The date and the time are read apart and joined as UTC: read as one, a local
// time that a change of the clocks skips would not exist.
std::optional<EntryName> parseEntryFileName(const QString& name) {
    if (!fixedPartMatches(name)) {
        return std::nullopt;
    }
    const std::optional<Kind> kind = kindOf(QStringView(name).sliced(kFixedPart.size()));
    const QDate date(digits(name, 0, 4), digits(name, 5, 2), digits(name, 8, 2));
    const QTime time(digits(name, 11, 2), digits(name, 14, 2), digits(name, 17, 2),
                     digits(name, 20, 3));
    if (!kind || !date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    EntryName e;
    e.msecs = QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
    e.sequence = digits(name, 25, 2);
    e.kind = *kind;
    return e;
}

EntryName nextEntryAfter(const std::optional<EntryName>& last, qint64 nowMsecs, Kind kind) {
    EntryName e{nowMsecs, 0, kind};
    if (last && nowMsecs <= last->msecs) {
        e.msecs = last->msecs;
        e.sequence = last->sequence + 1;
        if (e.sequence >= kSequencesPerMs) {
            e.msecs += 1;
            e.sequence = 0;
        }
    }
    return e;
}

} // namespace history
