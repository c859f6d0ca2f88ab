#pragma once
// What settings and config commands learn of a display, kept in the display's history after
// its turn: the answer to a read, or what the display confirmed it saved. A state that cannot
// be kept is said on standard error; it never changes the command's exit code.
#include "cli/commands.h"
#include "history/history_store.h"
#include "keptconfig/config_file.h"
#include "protocol/settings_block.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace cli {

struct LearnedState {
    std::optional<protocol::WorkModeSettings> settings; // nothing kept without them
    keptconfig::DeviceSettings device;
    history::Kind kind = history::Kind::Read;
};

std::shared_ptr<LearnedState> learnedState(history::Kind kind);

// The identity a display's history is kept under: its readable identity (its serial number,
// else where it is plugged in), or its path when it has neither (which names the display only
// as long as it stays plugged in).
QString historyIdentity(const ListedDevice& d);

// The request, which on the display's confirmation also notes in learned what it saved.
Request noting(Request request, std::shared_ptr<LearnedState> learned,
               std::function<void(LearnedState&)> note);

// The SaveSettings request of block, which notes the settings it holds once confirmed.
Request savedSettingsNoted(const protocol::SettingsBytes& block,
                           std::shared_ptr<LearnedState> learned);

// Forgets what was learned of the display before, at the start of another display's turn.
void forgetLearned(LearnedState& learned);

// Keeps what the display's turn learned, if anything.
void keepInHistory(history::Store& store, const ListedDevice& d, const LearnedState& learned,
                   Reporter& report);

} // namespace cli
