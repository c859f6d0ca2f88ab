// list: every HID device, one per line: path, "display" or "other", access, label, identity
// (always five fields: an empty identity leaves the line ending in a tab).
#include "cli/commands.h"

namespace cli {

QString accessDeniedMessage(const std::string& path) {
    return QStringLiteral("no read/write access to the display at %1. Install the udev rule "
                          "packaging/70-tarvik.rules into /etc/udev/rules.d/ (the Debian package "
                          "installs it), "
                          "then apply it with \"udevadm control --reload && udevadm trigger\".")
        .arg(QString::fromStdString(path));
}

ExitCode runList(const std::vector<ListedDevice>& devices, Reporter& report) {
    if (devices.empty()) {
        report.err(QStringLiteral("no HID device found"));
    }
    for (const ListedDevice& d : devices) {
        report.out(
            QStringLiteral("%1\t%2\t%3\t%4\t%5")
                .arg(QString::fromStdString(d.path),
                     d.display ? QStringLiteral("display") : QStringLiteral("other"),
                     d.readWrite ? QStringLiteral("read/write") : QStringLiteral("no access"),
                     printable(d.label), QString::fromStdString(d.identity)));
    }
    for (const ListedDevice& d : devices) {
        if (d.display && !d.readWrite) {
            report.err(accessDeniedMessage(d.path));
        }
    }
    return ExitCode::Ok;
}

} // namespace cli
