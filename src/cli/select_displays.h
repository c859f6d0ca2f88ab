#pragma once
// Which displays a command runs on: the one at --device, every one with --all, or the only one
// plugged in. Several displays without either is a usage error that names their paths.
#include "cli/display_session.h"
#include "cli/exit_codes.h"

#include <QString>

#include <vector>

namespace cli {

struct Selection {
    ExitCode code = ExitCode::Ok; // not Ok: error says why
    QString error;
    std::vector<const ListedDevice*> targets; // in list order
};

Selection selectDisplays(const std::vector<ListedDevice>& devices, const QString& device, bool all);

} // namespace cli
