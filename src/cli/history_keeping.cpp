/*
 * Gathers what a command learns of one display in a LearnedState and hands it to the history store
 * after that display's turn. The request's handler and the caller share the object through a
 * shared_ptr, so what is noted while an answer is handled is there when keepInHistory reads it.
 * The same object serves display after display, so forgetLearned has to run before each turn.
 */
#include "cli/history_keeping.h"

#include "cli/cli_log.h"
#include "cli/device_requests.h"

namespace cli {

std::shared_ptr<LearnedState> learnedState(history::Kind kind) {
    auto learned = std::make_shared<LearnedState>();
    learned->kind = kind;
    return learned;
}

QString historyIdentity(const ListedDevice& d) {
    return QString::fromStdString(d.identity.empty() ? d.path : d.identity);
}

Request noting(Request request, std::shared_ptr<LearnedState> learned,
               std::function<void(LearnedState&)> note) {
    // The old handler is moved out first because the new one wraps it. It runs before note, and an
    // answer it does not accept with Ok is never noted.
    auto answered = std::move(request.onAnswer);
    request.onAnswer = [answered = std::move(answered), learned = std::move(learned),
                        note = std::move(note)](std::span<const std::uint8_t> answer,
                                                Reporter& report) {
        const ExitCode c = answered(answer, report);
        if (c == ExitCode::Ok) {
            note(*learned);
        }
        return c;
    };
    return request;
}

Request savedSettingsNoted(const protocol::SettingsBytes& block,
                           std::shared_ptr<LearnedState> learned) {
    // Decoded here and captured by value, so the note does not need block to be alive when the
    // answer comes.
    const protocol::WorkModeSettings saved = protocol::decodeSettings(block);
    return noting(settingsSaveRequest(block), std::move(learned),
                  [saved](LearnedState& l) { l.settings = saved; });
}

void forgetLearned(LearnedState& learned) {
    // The kind belongs to the command, not to the display, so it survives the reset, which would
    // otherwise turn it back into Read.
    const history::Kind kind = learned.kind;
    learned = LearnedState{};
    learned.kind = kind;
}

void keepInHistory(history::Store& store, const ListedDevice& d, const LearnedState& learned,
                   Reporter& report) {
    if (!learned.settings) {
        return;
    }
    const history::Recorded r = store.record(
        historyIdentity(d), history::State{*learned.settings, learned.device}, learned.kind);
    switch (r.outcome) {
    case history::Recorded::Outcome::Failed:
        report.err(
            QStringLiteral("the display's settings were not kept in its history: %1").arg(r.error));
        return;
    case history::Recorded::Outcome::AlreadyKept:
        qCDebug(lcCli).noquote() << "the history holds this state already:" << r.path;
        return;
    case history::Recorded::Outcome::Kept:
        qCDebug(lcCli).noquote() << "kept in the history:" << r.path << r.error;
        return;
    }
}

} // namespace cli
