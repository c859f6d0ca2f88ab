/*
 * Builds the Request objects for reading and saving settings, baud rate and contrast; nothing is
 * sent here. Reads pass a decoded value to the caller's function, while saves print a fixed
 * confirmation and carry a second text for later failure messages. The callbacks run after the
 * builders have returned, so they capture what they need by value. Each answerSize must cover the
 * bytes its callback reads, because the callbacks do not check the length again.
 */
#include "cli/device_requests.h"

#include "protocol/commands.h"

namespace cli {
namespace {

Request request(const char* name, std::vector<std::uint8_t> payload, std::size_t answerSize,
                std::function<ExitCode(std::span<const std::uint8_t>, Reporter&)> onAnswer) {
    Request r;
    r.name = QLatin1String(name);
    r.payload = std::move(payload);
    r.answerSize = answerSize;
    r.onAnswer = std::move(onAnswer);
    return r;
}

std::uint8_t code(protocol::Command c) {
    return static_cast<std::uint8_t>(c);
}

// A save's request: the display's confirmation prints confirmed.
Request saveRequest(const char* name, std::vector<std::uint8_t> payload, QString confirmed,
                    QString saved) {
    // One byte is enough: the response code alone confirms the save, and the callback does not
    // look at the answer.
    Request r = request(name, std::move(payload), 1,
                        [confirmed](std::span<const std::uint8_t>, Reporter& report) {
                            report.out(confirmed);
                            return ExitCode::Ok;
                        });
    // Kept apart from the printed confirmation because it names what was stored, such as "the
    // contrast 40", rather than announcing the save.
    r.saved = std::move(saved);
    return r;
}

} // namespace

// The index must already lie within the list: operator[] does not check it, and a negative value
// would turn into a huge size_t.
QString baudRateText(int index) {
    const std::string_view rate = protocol::kBaudRates[std::size_t(index)];
    return QString::fromLatin1(rate.data(), qsizetype(rate.size()));
}

Request settingsReadRequest(std::function<void(const protocol::WorkModeSettings&, Reporter&)> use) {
    return request(
        "ReadSettings", {code(protocol::Command::ReadSettings)}, protocol::kSettingsBlockSize,
        [use](std::span<const std::uint8_t> answer, Reporter& report) {
            const protocol::WorkModeSettings s =
                protocol::decodeSettings(answer.first<protocol::kSettingsBlockSize>());
            // The warning comes before use(), so it is reported ahead of anything the caller
            // prints, and the result is still Ok.
            if (s.mode > static_cast<std::uint8_t>(protocol::WorkMode::MasterSlave)) {
                report.err(QStringLiteral("the display reports the unknown work mode %1: every "
                                          "field is shown, but settings set cannot write it back")
                               .arg(s.mode));
            }
            use(s, report);
            return ExitCode::Ok;
        });
}

Request settingsSaveRequest(const protocol::SettingsBytes& block) {
    // The block is sent unchanged as the payload, so its byte 0 must already be the command code.
    return saveRequest("SaveSettings", {block.begin(), block.end()},
                       QStringLiteral("settings saved"), QStringLiteral("the work-mode settings"));
}

Request baudReadRequest(std::function<void(int index, Reporter&)> use) {
    return request("ReadBaudRate", {code(protocol::Command::ReadBaudRate)}, 2,
                   [use](std::span<const std::uint8_t> answer, Reporter& report) {
                       // Byte 0 is the response code and byte 1 the index. An unsigned byte cannot
                       // be negative, so the upper bound is the only check needed: with six rates
                       // 5 passes and 6 is a bad answer.
                       const int index = answer[1];
                       if (index >= int(protocol::kBaudRates.size())) {
                           report.err(QStringLiteral("the display reports baud-rate index %1, "
                                                     "which is none of the six rates")
                                          .arg(index));
                           return ExitCode::BadAnswer;
                       }
                       use(index, report);
                       return ExitCode::Ok;
                   });
}

Request baudSaveRequest(int index) {
    // The index is used for both the payload and the text, so the messages name the rate that is
    // sent.
    const auto payload = protocol::saveBaudRatePayload(index);
    const QString rate = baudRateText(index);
    return saveRequest("SaveBaudRate", {payload.begin(), payload.end()},
                       QStringLiteral("baud rate saved: %1").arg(rate),
                       QStringLiteral("the baud rate %1").arg(rate));
}

Request contrastReadRequest(std::function<void(int percent, Reporter&)> use) {
    return request("ReadContrast", {code(protocol::Command::ReadContrast)}, 2,
                   [use](std::span<const std::uint8_t> answer, Reporter& report) {
                       const int percent = answer[1];
                       // Unlike a baud-rate index, the percentage is not used for a lookup, so an
                       // odd value can still be shown: 101 gives a warning, then reaches use() and
                       // ends with Ok.
                       if (percent < protocol::kContrastMin || percent > protocol::kContrastMax) {
                           report.err(QStringLiteral("the display reports contrast %1, outside "
                                                     "2..100")
                                          .arg(percent));
                       }
                       use(percent, report);
                       return ExitCode::Ok;
                   });
}

Request contrastSaveRequest(int percent) {
    // The range is not checked here; callers pass a percentage they have already checked.
    const auto payload = protocol::saveContrastPayload(percent);
    return saveRequest("SaveContrast", {payload.begin(), payload.end()},
                       QStringLiteral("contrast saved: %1").arg(percent),
                       QStringLiteral("the contrast %1").arg(percent));
}

} // namespace cli
