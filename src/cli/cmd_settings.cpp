// settings get / settings set.
#include "cli/commands.h"
#include "cli/settings_json.h"
#include "protocol/commands.h"
#include "protocol/save_form.h"

namespace cli {
namespace {

// The request stays empty. That is enough because the callers return on a code other than Ok
// before they look at the request.
Prepared failed(ExitCode code) {
    Prepared p;
    p.code = code;
    return p;
}

std::uint8_t code(protocol::Command c) {
    return static_cast<std::uint8_t>(c);
}

// Reports each correction the checks made; a text that did not convert ends the run.
bool reportMarks(const protocol::SaveOutcome& outcome, const protocol::WorkModeForm& before,
                 const protocol::WorkModeForm& after, Reporter& report) {
    // An Error mark clears this without leaving the loop, so one run names every field that did
    // not convert. Corrected fields leave it true, and the save goes on with the new value.
    bool ok = true;
    for (const protocol::FieldMark& m : outcome.marks) {
        const QString field = jsonFieldName(m.field);
        if (m.mark == protocol::Mark::Corrected) {
            report.err(QStringLiteral("%1: %2 corrected to %3")
                           .arg(field, QString::fromStdString(before[m.field]),
                                QString::fromStdString(after[m.field])));
        } else if (m.mark == protocol::Mark::Error) {
            report.err(QStringLiteral("%1: must be a whole number").arg(field));
            ok = false;
        }
    }
    return ok;
}

} // namespace

Prepared prepareSettingsGet(bool compact) {
    Prepared p;
    p.request.name = QStringLiteral("ReadSettings");
    p.request.payload = {code(protocol::Command::ReadSettings)};
    p.request.answerSize = protocol::kSettingsBlockSize;
    p.request.onAnswer = [compact](std::span<const std::uint8_t> answer, Reporter& report) {
        const protocol::WorkModeSettings s =
            protocol::decodeSettings(answer.first<protocol::kSettingsBlockSize>());
        // Only a warning: the JSON is still printed and the run ends with Ok.
        if (s.mode > static_cast<std::uint8_t>(protocol::WorkMode::MasterSlave)) {
            report.err(QStringLiteral("the display reports the unknown work mode %1: every field "
                                      "is shown, but settings set cannot write it back")
                           .arg(s.mode));
        }
        report.out(QString::fromUtf8(settingsToJson(s, compact)));
        return ExitCode::Ok;
    };
    return p;
}

Prepared prepareSettingsSet(const QByteArray& json, Reporter& report) {
    const ParsedSettings parsed = parseSettingsJson(json);
    if (!parsed.form) {
        report.err(parsed.error);
        return failed(ExitCode::BadInput);
    }
    // Notes do not stop the run, unlike parsed.error above.
    for (const QString& note : parsed.notes) {
        report.err(note);
    }
    // checkAndBuild works on this copy and may change it. The untouched parsed.form supplies the
    // "before" text of a correction message.
    protocol::WorkModeForm form = *parsed.form;
    const protocol::SaveOutcome outcome = protocol::checkAndBuild(form);
    // reportMarks stands first so that its messages appear even when no block was built. The block
    // is dereferenced below only after both tests have passed.
    if (!reportMarks(outcome, *parsed.form, form, report) || !outcome.block) {
        return failed(ExitCode::BadInput);
    }
    Prepared p;
    p.request.name = QStringLiteral("SaveSettings");
    // The whole block is the payload, so its first byte has to be the command code: exchange()
    // recognises the answer by it. answerSize keeps its default of 1, as only the response code is
    // needed.
    p.request.payload.assign(outcome.block->begin(), outcome.block->end());
    p.request.onAnswer = [](std::span<const std::uint8_t>, Reporter& r) {
        r.out(QStringLiteral("settings saved"));
        return ExitCode::Ok;
    };
    return p;
}

} // namespace cli
