#include "config/ini_file.h"

#include "config/file_access.h"

#include <QFileInfo>

#include <array>
#include <charconv>
#include <limits>
#include <string_view>

namespace config {

namespace {

// A settings file is a few lines; anything larger than this is not ours and is not loaded.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

#ifdef Q_OS_WIN
constexpr std::string_view kNativeEol = "\r\n";
#else
constexpr std::string_view kNativeEol = "\n";
#endif

using Bytes = std::string_view;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

Bytes trimmed(Bytes s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Section and key names compare without regard to case, as the Windows profile functions do.
bool sameName(Bytes a, Bytes b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// One line of the file: its text without the line end, and where the next line starts.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;  // end of the text, before "\r\n" or "\n"
    std::size_t next = 0; // start of the next line (the file's size after the last one)
    bool hasEol() const { return next > end; }
};

class LineCursor {
public:
    explicit LineCursor(Bytes data) : data_(data) {}
    bool next(Line& line) {
        if (pos_ >= data_.size()) {
            return false;
        }
        const std::size_t nl = data_.find('\n', pos_);
        line.begin = pos_;
        line.next = nl == Bytes::npos ? data_.size() : nl + 1;
        line.end = nl == Bytes::npos ? data_.size() : nl;
        if (nl != Bytes::npos && line.end > line.begin && data_[line.end - 1] == '\r') {
            --line.end;
        }
        pos_ = line.next;
        return true;
    }

private:
    Bytes data_;
    std::size_t pos_ = 0;
};

// "[name]" gives the name; anything else is no section header.
std::optional<Bytes> sectionName(Bytes text) {
    text = trimmed(text);
    if (text.empty() || text.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = text.find(']');
    if (close == Bytes::npos) {
        return std::nullopt;
    }
    return trimmed(text.substr(1, close - 1));
}

// Blank lines and comments at the end of a section usually lead into the next one, so a new
// key goes after the section's last line of content.
bool isContent(Bytes text) {
    text = trimmed(text);
    return !text.empty() && text.front() != ';' && text.front() != '#';
}

// What a look-up found: the section's first header, the key's value, and where a new key of
// that section goes (after its last line of content).
struct Found {
    bool section = false;
    Line lastOfSection;
    bool key = false;
    std::size_t valueBegin = 0; // the value without the blanks around it
    std::size_t valueEnd = 0;
};

void matchKey(Bytes data, const Line& line, Bytes key, Found& found) {
    const Bytes text = data.substr(line.begin, line.end - line.begin);
    const std::size_t eq = text.find('=');
    if (eq == Bytes::npos || !sameName(trimmed(text.substr(0, eq)), key)) {
        return;
    }
    std::size_t b = line.begin + eq + 1;
    std::size_t e = line.end;
    while (b < e && isBlank(data[b])) {
        ++b;
    }
    while (e > b && isBlank(data[e - 1])) {
        --e;
    }
    found.key = true;
    found.valueBegin = b;
    found.valueEnd = e;
}

// Only the first section of that name counts, and its first line with that key.
Found locate(Bytes data, Bytes section, Bytes key) {
    Found found;
    bool inSection = false;
    LineCursor cursor(data);
    Line line;
    while (cursor.next(line)) {
        const Bytes text = data.substr(line.begin, line.end - line.begin);
        if (const auto name = sectionName(text)) {
            if (inSection) {
                break; // the section has ended
            }
            inSection = sameName(*name, section);
            if (inSection) {
                found.section = true;
                found.lastOfSection = line;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (isContent(text)) {
            found.lastOfSection = line;
        }
        matchKey(data, line, key, found);
        if (found.key) {
            break;
        }
    }
    return found;
}

// Decimal with an optional sign, or "0x"/"0X" and hexadecimal digits; the whole of it must fit.
std::optional<int> parseNumber(Bytes text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    if (text.empty() || (base == 16 && (text[0] == '-' || text[0] == '+'))) {
        return std::nullopt;
    }
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc{} || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

Bytes view(const QByteArray& a) {
    return Bytes(a.constData(), static_cast<std::size_t>(a.size()));
}

Bytes lineEnd(Bytes data) {
    const std::size_t nl = data.find('\n');
    if (nl == Bytes::npos) {
        return kNativeEol;
    }
    return (nl > 0 && data[nl - 1] == '\r') ? Bytes("\r\n") : Bytes("\n");
}

std::string withKey(Bytes data, Bytes section, Bytes key, Bytes value) {
    const Found found = locate(data, section, key);
    const Bytes eol = lineEnd(data);
    std::string out;
    out.reserve(data.size() + section.size() + key.size() + value.size() + 8);
    if (found.key) {
        out.append(data.substr(0, found.valueBegin));
        out.append(value);
        out.append(data.substr(found.valueEnd));
    } else if (found.section) {
        const Line& last = found.lastOfSection;
        out.append(data.substr(0, last.next));
        if (!last.hasEol()) {
            out.append(eol); // the section's last line was the file's last, with no line end
        }
        out.append(key).append("=").append(value);
        if (last.hasEol()) {
            out.append(eol);
        }
        out.append(data.substr(last.next));
    } else {
        out.append(data);
        if (!data.empty() && data.back() != '\n') {
            out.append(eol);
        }
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
    }
    return out;
}

QByteArray withEntries(const QByteArray& current,
                       const std::vector<std::array<QByteArray, 3>>& entries) {
    std::string out(current.constData(), static_cast<std::size_t>(current.size()));
    for (const auto& [section, key, value] : entries) {
        out = withKey(out, view(section), view(key), view(value));
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace

bool IniFile::exists() const {
    return QFileInfo::exists(path_);
}

bool IniFile::takeBackKeptCopy() {
    return config::takeBackKeptCopy(path_);
}

IniValues IniFile::readAll() const {
    auto data = readRegularFile(path_, kMaxFileSize);
    return data ? IniValues(std::move(*data)) : IniValues();
}

std::optional<int> IniFile::readInteger(const QString& section, const QString& key) const {
    return readAll().readInteger(section, key);
}

std::optional<QString> IniFile::readText(const QString& section, const QString& key) const {
    return readAll().readText(section, key);
}

std::optional<QByteArray> IniValues::value(const QString& section, const QString& key) const {
    const QByteArray s = section.toUtf8();
    const QByteArray k = key.toUtf8();
    const Found found = locate(view(text_), view(s), view(k));
    if (!found.key) {
        return std::nullopt;
    }
    return text_.mid(qsizetype(found.valueBegin), qsizetype(found.valueEnd - found.valueBegin));
}

std::optional<int> IniValues::readInteger(const QString& section, const QString& key) const {
    const auto v = value(section, key);
    return v ? parseNumber(view(*v)) : std::nullopt;
}

std::optional<QString> IniValues::readText(const QString& section, const QString& key) const {
    const auto v = value(section, key);
    return v ? std::optional<QString>(QString::fromUtf8(*v)) : std::nullopt;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeIntegers(section, {{key, value}});
}

bool IniFile::writeIntegers(const QString& section, const Integers& values) {
    const QByteArray s = section.toUtf8();
    std::vector<std::pair<QByteArray, std::string>> keys;
    keys.reserve(values.size());
    for (const auto& [key, value] : values) {
        keys.emplace_back(key.toUtf8(), std::to_string(value));
    }
    return rewriteRegularFile(path_, kMaxFileSize, [&](const QByteArray& current) {
        std::string out(current.constData(), static_cast<std::size_t>(current.size()));
        for (const auto& [key, number] : keys) {
            out = withKey(out, view(s), view(key), number);
        }
        return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    });
}

bool IniFile::writeEntries(const std::vector<Entry>& entries) {
    std::vector<std::array<QByteArray, 3>> lines;
    lines.reserve(entries.size());
    for (const Entry& e : entries) {
        if (e.value.contains(QLatin1Char('\n')) || e.value.contains(QLatin1Char('\r'))) {
            return false;
        }
        lines.push_back({e.section.toUtf8(), e.key.toUtf8(), e.value.toUtf8()});
    }
    return rewriteRegularFile(path_, kMaxFileSize, [&](const QByteArray& current) {
        return withEntries(current, lines);
    });
}

} // namespace config
