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
#include <span>
#include <vector>

namespace cli {

struct Request {
    QString name;                      // the command's name in messages: "ReadSettings"
    std::vector<std::uint8_t> payload; // byte 0 is the command code
    std::size_t answerSize = 1;        // bytes the answer must hold, response code included
    // Called with the answer (response code first, at least answerSize bytes).
    std::function<ExitCode(std::span<const std::uint8_t> answer, Reporter& report)> onAnswer;
};

struct Prepared {
    ExitCode code = ExitCode::Ok; // not Ok: the run ends with it (the reason is reported)
    bool list = false;            // the list command, which sends nothing
    Request request;
};

Prepared prepareSettingsGet(bool compact);
// Parses the settings file, runs the save button's checks (corrections go to standard error)
// and builds the SaveSettings block.
Prepared prepareSettingsSet(const QByteArray& json, Reporter& report);
Prepared prepareBaudGet();
Prepared prepareBaudSet(const QString& value, Reporter& report);
Prepared prepareContrastGet();
Prepared prepareContrastSet(const QString& value, Reporter& report);
Prepared prepareDiag(bool json);

// Prints every listed device; notes displays without access on standard error.
ExitCode runList(const std::vector<ListedDevice>& devices, Reporter& report);

// The message for a display that cannot be opened for reading and writing, with the fix.
QString accessDeniedMessage(const std::string& path);

} // namespace cli
