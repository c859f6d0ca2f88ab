/*
 * Takes a configuration from JSON text to a block ready to send: parse, check, report, and only
 * then hand out the result. Messages go to the reporter as they arise, and an empty result tells
 * the caller to stop.
 */
#include "cli/checked_config.h"

#include "protocol/save_form.h"

namespace cli {
namespace {

// Reports each correction the checks made; a text that did not convert ends the run.
bool reportMarks(const protocol::SaveOutcome& outcome, const protocol::WorkModeForm& before,
                 const protocol::WorkModeForm& after, Reporter& report) {
    // An error does not end the loop, so one run names every bad field.
    bool ok = true;
    for (const protocol::FieldMark& m : outcome.marks) {
        const QString field = keptconfig::jsonFieldName(m.field);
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

std::optional<CheckedConfig> checkConfigFile(const QByteArray& json, Reporter& report) {
    const keptconfig::ParsedConfig parsed = keptconfig::parseConfigJson(json);
    if (!parsed.form) {
        report.err(parsed.error);
        return std::nullopt;
    }
    for (const QString& note : parsed.notes) {
        report.err(note);
    }
    // The checks work on a copy: the parsed form keeps the text as it was in the file, which the
    // correction messages show beside the new value.
    protocol::WorkModeForm form = *parsed.form;
    const protocol::SaveOutcome outcome = protocol::checkAndBuild(form);
    // reportMarks stands first so that its messages appear even when no block was built.
    if (!reportMarks(outcome, *parsed.form, form, report) || !outcome.block) {
        return std::nullopt;
    }
    return CheckedConfig{*outcome.block, parsed.device};
}

} // namespace cli
