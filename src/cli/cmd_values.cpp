// baud get|set and contrast get|set.
#include "cli/commands.h"
#include "protocol/commands.h"
#include "protocol/field_check.h"

#include <optional>

namespace cli {
namespace {

// Kept as an int so that the comparisons with parsed numbers and answer bytes are signed: a
// negative number stays below 0 instead of turning into a huge one.
constexpr int kBaudIndexCount = int(protocol::kBaudRates.size());

Prepared failed(ExitCode code) {
    Prepared p;
    p.code = code;
    return p;
}

// answerSize counts the response code too: 2 for a code and one value, 1 for a bare confirmation.
Prepared request(const char* name, std::vector<std::uint8_t> payload, std::size_t answerSize,
                 std::function<ExitCode(std::span<const std::uint8_t>, Reporter&)> onAnswer) {
    Prepared p;
    p.request.name = QLatin1String(name);
    p.request.payload = std::move(payload);
    p.request.answerSize = answerSize;
    p.request.onAnswer = std::move(onAnswer);
    return p;
}

std::uint8_t code(protocol::Command c) {
    return static_cast<std::uint8_t>(c);
}

std::optional<std::int32_t> wholeNumber(const QString& text) {
    return protocol::parseInteger(text.toStdString());
}

// index is not checked here; callers make sure that it lies in 0..kBaudIndexCount - 1.
QString rateText(int index) {
    const std::string_view rate = protocol::kBaudRates[std::size_t(index)];
    return QString::fromLatin1(rate.data(), qsizetype(rate.size()));
}

// 0..5 are list indices; anything else must be one of the six rates in bit/s.
std::optional<int> baudIndex(const QString& value) {
    const auto n = wholeNumber(value);
    if (!n) {
        return std::nullopt;
    }
    // Small numbers are taken as indices first: "3" gives index 3, while "57600" is too large for
    // one and goes on to the search below. "-1" fails both and is refused.
    if (*n >= 0 && *n < kBaudIndexCount) {
        return *n;
    }
    for (int i = 0; i < kBaudIndexCount; ++i) {
        // The parsed number is turned back into text for the comparison, so the match depends on
        // its value and not on how it was typed.
        if (rateText(i) == QString::number(*n)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

Prepared prepareBaudGet() {
    return request("ReadBaudRate", {code(protocol::Command::ReadBaudRate)}, 2,
                   [](std::span<const std::uint8_t> answer, Reporter& report) {
                       // Byte 0 is the response code and byte 1 the index. The answer size of 2
                       // requested above guarantees that byte 1 exists.
                       const int index = answer[1];
                       // An index of 6 or more has no entry in kBaudRates, so rateText() would
                       // read past the table. Nothing is printed on standard output in that case.
                       if (index >= kBaudIndexCount) {
                           report.err(QStringLiteral("the display reports baud-rate index %1, "
                                                     "which is none of the six rates")
                                          .arg(index));
                           return ExitCode::BadAnswer;
                       }
                       report.out(rateText(index));
                       return ExitCode::Ok;
                   });
}

Prepared prepareBaudSet(const QString& value, Reporter& report) {
    const auto index = baudIndex(value);
    if (!index) {
        report.err(QStringLiteral("baud rate \"%1\": use one of 9600, 19200, 38400, 56000, "
                                  "57600, 115200, or its index 0..5")
                       .arg(value));
        return failed(ExitCode::BadInput);
    }
    const auto payload = protocol::saveBaudRatePayload(*index);
    const QString rate = rateText(*index);
    // The payload is copied into the request and the rate is captured by value, because both
    // locals are gone when the answer arrives.
    return request("SaveBaudRate", {payload.begin(), payload.end()}, 1,
                   [rate](std::span<const std::uint8_t>, Reporter& r) {
                       r.out(QStringLiteral("baud rate saved: %1").arg(rate));
                       return ExitCode::Ok;
                   });
}

Prepared prepareContrastGet() {
    return request("ReadContrast", {code(protocol::Command::ReadContrast)}, 2,
                   [](std::span<const std::uint8_t> answer, Reporter& report) {
                       const int percent = answer[1];
                       // Unlike an unknown baud-rate index, an odd contrast can still be shown. A
                       // reported 1 gives the message on standard error, "1" on standard output,
                       // and Ok.
                       if (percent < protocol::kContrastMin || percent > protocol::kContrastMax) {
                           report.err(QStringLiteral("the display reports contrast %1, outside "
                                                     "2..100")
                                          .arg(percent));
                       }
                       report.out(QString::number(percent));
                       return ExitCode::Ok;
                   });
}

Prepared prepareContrastSet(const QString& value, Reporter& report) {
    const auto percent = wholeNumber(value);
    // The test for an empty result must come first, as the two range tests dereference percent.
    // Both limits are themselves accepted.
    if (!percent || *percent < protocol::kContrastMin || *percent > protocol::kContrastMax) {
        report.err(QStringLiteral("contrast \"%1\": must be a whole number of percent, 2..100")
                       .arg(value));
        return failed(ExitCode::BadInput);
    }
    const auto payload = protocol::saveContrastPayload(*percent);
    const int saved = *percent;
    return request("SaveContrast", {payload.begin(), payload.end()}, 1,
                   [saved](std::span<const std::uint8_t>, Reporter& r) {
                       r.out(QStringLiteral("contrast saved: %1").arg(saved));
                       return ExitCode::Ok;
                   });
}

} // namespace cli
