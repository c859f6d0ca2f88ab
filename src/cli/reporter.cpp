/*
 * Writes results and messages to the two streams as prefixed lines, flushing after each call, and
 * masks control characters in device texts.
 */
#include "cli/reporter.h"

#include <QStringList>

namespace cli {

QString printable(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            c = QLatin1Char('?');
        }
    }
    return out;
}

void Reporter::out(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\n" splits into "a" and an empty piece, which is dropped; an empty text still prints one
    // blank line.
    if (lines.size() > 1 && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (const QString& line : lines) {
        out_ << prefix_ << line << '\n';
    }
    out_.flush();
}

void Reporter::err(const QString& message) {
    err_ << "tarvik-cli: " << prefix_ << message << '\n';
    err_.flush();
}

} // namespace cli
