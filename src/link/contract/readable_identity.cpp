#include "link/contract/readable_identity.h"

#include <QString>
#include <QStringView>

namespace hidlink {
namespace {

// The characters of UTF-16 text; a lone surrogate gives 0xD800, which is never kept.
std::u32string codePoints(QStringView text) {
    std::u32string out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : u'\0';
        if (high && next >= 0xDC00 && next <= 0xDFFF) {
            out.push_back(QChar::surrogateToUcs4(u, next));
            ++i;
        } else {
            out.push_back(u >= 0xD800 && u <= 0xDFFF ? 0xD800 : u);
        }
    }
    return out;
}

// What invalid text was turned into (U+FFFD) is dropped as the invalid text itself would be.
bool keeps(char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFD) {
        return false;
    }
    const auto category = QChar::category(c);
    return QChar::isPrint(c) && category != QChar::Separator_Line &&
           category != QChar::Separator_Paragraph;
}

std::string cleaned(QStringView text) {
    QString out;
    qsizetype kept = 0;
    bool blankPending = false;
    for (const char32_t c : codePoints(text)) {
        if (kept >= static_cast<qsizetype>(kMaxIdentityChars)) {
            break;
        }
        if (!keeps(c)) {
            continue;
        }
        if (QChar::category(c) == QChar::Separator_Space) {
            blankPending = kept > 0; // none at the start; one where the text goes on
            continue;
        }
        if (blankPending) {
            if (kept + 2 > static_cast<qsizetype>(kMaxIdentityChars)) {
                break; // no room for what follows the blank: the text ends before it
            }
            out += QLatin1Char(' ');
            ++kept;
            blankPending = false;
        }
        out += QString::fromUcs4(&c, 1);
        ++kept;
    }
    return out.toStdString();
}

} // namespace

std::string readableText(const std::u16string& text) {
    return cleaned(QStringView(text.data(), static_cast<qsizetype>(text.size())));
}

std::string readableText(const std::string& utf8) {
    return cleaned(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string readableIdentity(const HidDeviceInfo& info) {
    std::string serial = readableText(info.serialNumber);
    return serial.empty() ? readableText(info.location) : serial;
}

} // namespace hidlink
