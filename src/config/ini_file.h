#pragma once
// A small INI file reader and writer: each call opens the file anew and releases it at once,
// reads one key, or writes keys in place, leaving every other line of the file alone. Several
// keys are read from one look at the file through readAll().
#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace config {

// The text of an INI file as it was read once: its keys looked up without reading it again.
class IniValues {
public:
    IniValues() = default; // a file that could not be read: no key has a value
    explicit IniValues(QByteArray text) : text_(std::move(text)) {}

    // As IniFile's readInteger and readText.
    std::optional<int> readInteger(const QString& section, const QString& key) const;
    int readInteger(const QString& section, const QString& key, int fallback) const {
        return readInteger(section, key).value_or(fallback);
    }
    std::optional<QString> readText(const QString& section, const QString& key) const;

private:
    std::optional<QByteArray> value(const QString& section, const QString& key) const;
    QByteArray text_;
};

class IniFile {
public:
    explicit IniFile(QString path) : path_(std::move(path)) {}
    const QString& path() const { return path_; }

    bool exists() const;

    // When the file is missing but a writer that ended inside a replacement kept the settings
    // beside it (Windows), gives the kept copy the file's name again; true when it did.
    bool takeBackKeptCopy();

    // The file's text, read once, for reading several keys; empty when it cannot be read.
    IniValues readAll() const;

    // The key's value as a whole number: decimal with an optional sign, or hexadecimal after
    // "0x"/"0X". Nothing when the file, section or key is missing or the value is no number.
    std::optional<int> readInteger(const QString& section, const QString& key) const;
    int readInteger(const QString& section, const QString& key, int fallback) const {
        return readInteger(section, key).value_or(fallback);
    }

    // Writes key=value in the section, creating file, section or key as needed; every other
    // line keeps its bytes. False when the file cannot be written.
    bool writeInteger(const QString& section, const QString& key, int value);

    // Writes each key=value in the section, in this order, in one rewrite of the file: the
    // text is the same as that of one writeInteger per key, stored with one durable write.
    using Integers = std::vector<std::pair<QString, int>>;
    bool writeIntegers(const QString& section, const Integers& values);

    // The key's value as text (UTF-8, without the blanks around it), or nothing when the file,
    // section or key is missing.
    std::optional<QString> readText(const QString& section, const QString& key) const;

    // Writes each section's key=value in this order, in one rewrite of the file, as
    // writeIntegers does. A value holding a line break would end its line early and is refused:
    // false, and nothing is written.
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    bool writeEntries(const std::vector<Entry>& entries);

private:
    QString path_;
};

} // namespace config
