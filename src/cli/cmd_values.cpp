// baud get|set and contrast get|set.
#include "cli/commands.h"
#include "cli/device_requests.h"
#include "protocol/commands.h"
#include "protocol/field_check.h"

#include <optional>

namespace cli {
namespace {

constexpr int kBaudIndexCount = int(protocol::kBaudRates.size());

std::optional<std::int32_t> wholeNumber(const QString& text) {
    return protocol::parseInteger(text.toStdString());
}

// 0..5 are list indices; anything else must be one of the six rates in bit/s.
std::optional<int> baudIndex(const QString& value) {
    // For example, "3" is taken as index 3, while "115200" lies past the index range and is looked
    // up among the rates. "7" and "-1" match neither and give nullopt.
    const auto n = wholeNumber(value);
    if (!n) {
        return std::nullopt;
    }
    if (*n >= 0 && *n < kBaudIndexCount) {
        return *n;
    }
    for (int i = 0; i < kBaudIndexCount; ++i) {
        // Compares the parsed number written out again, not the text as typed.
        if (baudRateText(i) == QString::number(*n)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

Prepared prepareBaudGet() {
    // baudReadRequest rejects an index outside the list before calling this function, so the
    // lookup in baudRateText stays in range.
    return single(
        baudReadRequest([](int index, Reporter& report) { report.out(baudRateText(index)); }));
}

Prepared prepareBaudSet(const QString& value, Reporter& report) {
    // The index is settled here because baudSaveRequest looks it up without a range check of its
    // own.
    const auto index = baudIndex(value);
    if (!index) {
        report.err(QStringLiteral("baud rate \"%1\": use one of 9600, 19200, 38400, 56000, "
                                  "57600, 115200, or its index 0..5")
                       .arg(value));
        return failed(ExitCode::BadInput);
    }
    return single(baudSaveRequest(*index));
}

Prepared prepareContrastGet() {
    return single(contrastReadRequest(
        [](int percent, Reporter& report) { report.out(QString::number(percent)); }));
}

Prepared prepareContrastSet(const QString& value, Reporter& report) {
    const auto percent = wholeNumber(value);
    // The empty check must come first, since the comparisons dereference the optional. Both limits
    // are accepted: 2 and 100 pass, 1 and 101 are refused.
    if (!percent || *percent < protocol::kContrastMin || *percent > protocol::kContrastMax) {
        report.err(QStringLiteral("contrast \"%1\": must be a whole number of percent, 2..100")
                       .arg(value));
        return failed(ExitCode::BadInput);
    }
    return single(contrastSaveRequest(*percent));
}

} // namespace cli
