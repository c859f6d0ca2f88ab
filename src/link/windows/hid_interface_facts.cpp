/*
 * Turns what was read from one HID interface into the description the listing returns, and counts
 * changes per path so that a replugged device differs from the one before. Notices and listings
 * meet through interfaceKey, which gives differently cased spellings of a path one map key.
 * identityOf reads the count that noteChange raised, and its text goes into the description as the
 * identity.
 */
#include "link/windows/hid_interface_facts.h"

#include "link/contract/device_limits.h"

#include <QString>

#include <algorithm>

namespace hidlink {

std::u16string textWithin(const char16_t* buffer, std::size_t units, std::size_t maxUnits) {
    if (!buffer) {
        return {};
    }
    // The search stops at units, so a buffer without a NUL is not overrun: with "ab", NUL, "xy"
    // and units 5 the length is 2.
    const char16_t* end = std::find(buffer, buffer + units, u'\0');
    const auto length = std::min(static_cast<std::size_t>(end - buffer), maxUnits);
    return std::u16string(buffer, length);
}

std::string boundedLocation(const char16_t* buffer, std::size_t units) {
    return QString::fromStdU16String(textWithin(buffer, units, kMaxLocationUnits)).toStdString();
}

bool opensForReadWrite(std::u16string_view product) {
    return product == std::u16string_view(kDisplayProduct);
}

std::optional<HidDeviceInfo> describeInterface(const HidInterfaceFacts& facts,
                                               const std::string& identity) {
    if (facts.path.empty() || !facts.identified || !facts.answered) {
        return std::nullopt;
    }
    HidDeviceInfo info;
    info.path = QString::fromStdU16String(facts.path).toStdString();
    info.identity = identity;
    info.product = facts.product;
    info.serialNumber = facts.serialNumber;
    info.location = facts.location;
    info.vendorId = facts.vendorId;
    info.productId = facts.productId;
    info.inputReportLength = facts.inputReportLength;
    info.outputReportLength = facts.outputReportLength;
    // Judged without opening the device for reading and writing: whether it is opened so
    // when checked out. The open then tells whether it really could be.
    info.readWrite = opensForReadWrite(facts.product);
    return info;
}

std::string interfaceKey(std::u16string_view path) {
    std::string key;
    key.reserve(path.size());
    for (const char16_t c : path) {
        // Folded by arithmetic, so no locale can alter a key: 'C' is 2 past 'A' and becomes 'c'.
        if (c >= u'A' && c <= u'Z') {
            key += static_cast<char>(c - u'A' + 'a');
        } else if (c < 0x80) {
            key += static_cast<char>(c);
        } else {
            // Beyond ASCII the system's paths hold nothing it folds; keep the unit whole.
            key += QString(QChar(c)).toStdString();
        }
    }
    return key;
}

std::string interfaceKey(std::string_view utf8Path) {
    // Decoded to UTF-16 first, so both overloads give a path the same key.
    const QString path =
        QString::fromUtf8(utf8Path.data(), static_cast<qsizetype>(utf8Path.size()));
    return interfaceKey(std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()),
                                            static_cast<std::size_t>(path.size())));
}

void InterfaceChanges::noteChange(std::u16string_view path) {
    const std::string key = interfaceKey(path);
    const std::lock_guard lock(mutex_);
    // A new key starts at 0, and entries are never erased, so an unplug and replug moves "0" to
    // "2".
    ++counts_[key];
}

std::string InterfaceChanges::identityOf(std::u16string_view path) const {
    const std::string key = interfaceKey(path);
    const std::lock_guard lock(mutex_);
    // Looked up with find, so asking about an unannounced path adds no entry and gives "0".
    const auto it = counts_.find(key);
    return std::to_string(it == counts_.end() ? 0 : it->second);
}

} // namespace hidlink
