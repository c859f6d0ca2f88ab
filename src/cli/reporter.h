#pragma once
// Where the tool's output goes: results on standard output, messages on standard error, each
// line prefixed with the display's path while a command runs on every display (--all).
#include <QString>
#include <QTextStream>

namespace cli {

// A text that came from a device (its product string), safe to print: control characters, which
// could break the line format or drive the terminal, become '?'.
QString printable(const QString& text);

class Reporter {
public:
    Reporter(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}

    void setPrefix(const QString& prefix) { prefix_ = prefix; }

    // Writes each line of text (a trailing newline is optional) to standard output.
    void out(const QString& text);
    // Writes a message to standard error as "tarvik-cli: [PATH: ]message".
    void err(const QString& message);

private:
    QTextStream& out_;
    QTextStream& err_;
    QString prefix_;
};

} // namespace cli
