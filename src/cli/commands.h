#pragma once
// What each command asks of a display and what it does with the answer. A command is prepared
// before any device is touched, so that a bad value or a bad settings file ends the run before
// anything is sent.
#include "cli/display_session.h"
#include "cli/exit_codes.h"
#include "cli/reporter.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace cli {

struct LearnedState; // history_keeping.h

struct Request {
    QString name;                      // the command's name in messages: "ReadSettings"
    std::vector<std::uint8_t> payload; // byte 0 is the command code
    std::size_t answerSize = 1;        // bytes the answer must hold, response code included
    // Called with the answer (response code first, at least answerSize bytes).
    std::function<ExitCode(std::span<const std::uint8_t> answer, Reporter& report)> onAnswer;
    // For a save: what the display holds once it confirmed it ("baud rate 115200"), named when
    // a later command of the same run fails.
    QString saved;
};

struct Prepared {
    ExitCode code = ExitCode::Ok; // not Ok: the run ends with it (the reason is reported)
    bool list = false;            // the list command, which sends nothing
    // Sent one after the other to each display; the first that fails ends that display's turn.
    std::vector<Request> requests;
    // Called for each display whose every request succeeded (config get prints there).
    std::function<ExitCode(Reporter& report)> done;
    // What the requests learn of each display's state, kept in its history after its turn;
    // null for the commands that keep none.
    std::shared_ptr<LearnedState> learned;
};

Prepared prepareSettingsGet(bool compact);
// Parses the settings file, runs the save button's checks (corrections go to standard error)
// and builds the SaveSettings block.
Prepared prepareSettingsSet(const QByteArray& json, Reporter& report);
Prepared prepareBaudGet();
Prepared prepareBaudSet(const QString& value, Reporter& report);
Prepared prepareContrastGet();
Prepared prepareContrastSet(const QString& value, Reporter& report);
// The three reads, printed as one configuration file (on one line when compact).
Prepared prepareConfigGet(bool compact);
// Checks the whole file first; then the settings, and the baud rate and the contrast the file
// gives, in this order.
Prepared prepareConfigSet(const QByteArray& json, Reporter& report);
Prepared prepareDiag(bool json);

// Prints every listed device; notes displays without access on standard error.
ExitCode runList(const std::vector<ListedDevice>& devices, Reporter& report);

// The message for a display that cannot be opened for reading and writing, with the fix.
QString accessDeniedMessage(const std::string& path);

} // namespace cli
