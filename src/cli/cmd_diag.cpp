// diag: the diagnostics report as the window's fifteen service lines, or as one JSON object.
// The labels come from the string table in English; the decimal separator is always '.'.
#include "cli/commands.h"
#include "cli/device_requests.h"
#include "i18n/languages.h"
#include "i18n/translator.h"
#include "protocol/commands.h"
#include "protocol/diagnostics.h"

#include <array>

namespace cli {
namespace {

// The order must match the report's counters array, because json() pairs name i with counter i. An
// extra name would not compile, but a missing one would leave a null pointer at the end.
constexpr std::array<const char*, protocol::kDiagnosticsCounters> kCounterNames = {
    "BC", "FRA", "FRC", "TC", "FE", "ORE", "NE", "PE", "ID"};
constexpr std::array<const char*, protocol::kDiagnosticsTemperatures> kTemperatureNames = {
    "T", "TMI", "TMX"};

QString lines(const protocol::DiagnosticsReport& r) {
    i18n::Translator translator("TFMain");
    translator.activate(i18n::kLanguageEnglish);
    // The callback supplies each label by its id. It passes the view's size along because a
    // string_view need not end in a zero byte.
    const auto text = protocol::diagnosticsLines(
        r,
        [&translator](std::string_view id) {
            return translator.getTextOrDefault(QString::fromLatin1(id.data(), qsizetype(id.size())))
                .toStdString();
        },
        ".");
    QStringList out;
    for (const std::string& line : text) {
        out << QString::fromStdString(line);
    }
    return out.join(QLatin1Char('\n'));
}

// Counters as integers, temperatures in degrees with one decimal (a JSON number).
QString json(const protocol::DiagnosticsReport& r) {
    QStringList fields;
    for (std::size_t i = 0; i < kCounterNames.size(); ++i) {
        // The names go in without JSON escaping, which holds as long as they contain no quote,
        // backslash or percent sign.
        fields
            << QStringLiteral("\"%1\":%2").arg(QLatin1String(kCounterNames[i])).arg(r.counters[i]);
    }
    for (std::size_t i = 0; i < kTemperatureNames.size(); ++i) {
        // Passing "." keeps the value a valid JSON number, so it can stand unquoted; a decimal
        // comma would split the field in two.
        fields << QStringLiteral("\"%1\":%2")
                      .arg(QLatin1String(kTemperatureNames[i]),
                           QString::fromStdString(protocol::formatTenths(r.temperatures[i], ".")));
    }
    return QLatin1Char('{') + fields.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

Prepared prepareDiag(bool asJson) {
    Request r;
    r.name = QStringLiteral("ReadDiagnostics");
    r.payload = {static_cast<std::uint8_t>(protocol::Command::ReadDiagnostics)};
    r.answerSize = protocol::kDiagnosticsReportSize;
    r.onAnswer = [asJson](std::span<const std::uint8_t> answer, Reporter& report) {
        // first<N>() needs at least N bytes. The answerSize set above guarantees them, so the two
        // must use the same constant.
        const protocol::DiagnosticsReport d =
            protocol::decodeDiagnostics(answer.first<protocol::kDiagnosticsReportSize>());
        report.out(asJson ? json(d) : lines(d));
        return ExitCode::Ok;
    };
    return single(std::move(r));
}

} // namespace cli
