/*
 * Picks the listed devices a command runs on, or gives the exit code and message that explain why
 * there are none. A given device word is tried as a path and then as an identity; without one, the
 * number of displays and the all flag decide. The targets point into the caller's device vector,
 * so that vector must outlive the Selection and must not change while it is in use.
 */
#include "cli/select_displays.h"

#include "cli/reporter.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>

namespace cli {
namespace {

// Leaves targets empty, so a refused selection holds nothing to run on.
Selection refuse(ExitCode code, const QString& error) {
    Selection s;
    s.code = code;
    s.error = error;
    return s;
}

QString pathsOf(const std::vector<const ListedDevice*>& displays) {
    QStringList paths;
    for (const ListedDevice* d : displays) {
        paths << QString::fromStdString(d->path);
    }
    return paths.join(QStringLiteral(", "));
}

QString noDisplay(const std::vector<ListedDevice>& devices) {
    if (devices.empty()) {
        return QStringLiteral("no display found: no HID device is plugged in");
    }
    return QStringLiteral("no display found among %1 HID device(s); see tarvik-cli list")
        .arg(devices.size());
}

// The devices whose identity is exactly `identity` (letter case included).
std::vector<const ListedDevice*> withIdentity(const std::vector<ListedDevice>& devices,
                                              const QString& identity) {
    std::vector<const ListedDevice*> found;
    for (const ListedDevice& d : devices) {
        // Devices without an identity are left out, so they can never match one another by an
        // empty string.
        if (!d.identity.empty() && QString::fromStdString(d.identity) == identity) {
            found.push_back(&d);
        }
    }
    return found;
}

QString pathsAndIdentities(const std::vector<const ListedDevice*>& displays) {
    QStringList named;
    for (const ListedDevice* d : displays) {
        // Both texts go in with one arg call, so a percent sign in a path is not taken for the
        // next placeholder.
        named << QStringLiteral("%1 (%2)").arg(QString::fromStdString(d->path),
                                               QString::fromStdString(d->identity));
    }
    return named.join(QStringLiteral(", "));
}

// --device names no path: it names the display of that identity, when exactly one has it.
std::optional<Selection> byIdentity(const std::vector<ListedDevice>& devices,
                                    const QString& identity) {
    // An empty result means that no device has this identity and the caller must go on; a
    // Selection, even a refusal, is final. Displays are counted apart from other devices: if one
    // display and one other device share the identity, the display is chosen, while two displays
    // are refused as ambiguous.
    const std::vector<const ListedDevice*> found = withIdentity(devices, identity);
    std::vector<const ListedDevice*> displays;
    std::copy_if(found.begin(), found.end(), std::back_inserter(displays),
                 [](const ListedDevice* d) { return d->display; });
    if (displays.size() > 1) {
        return refuse(ExitCode::Usage,
                      QStringLiteral("%1 displays have the identity %2: %3; choose one by its "
                                     "path with --device PATH")
                          .arg(displays.size())
                          .arg(printable(identity), pathsAndIdentities(displays)));
    }
    if (displays.size() == 1) {
        Selection s;
        s.targets = displays;
        return s;
    }
    // The identity was found, but on no display; the message quotes the label of the first match.
    if (!found.empty()) {
        return refuse(ExitCode::NoDisplay,
                      QStringLiteral("%1 is not a display (it is \"%2\")")
                          .arg(printable(identity), printable(found[0]->label)));
    }
    return std::nullopt;
}

// A path goes first; only a word that is no device's path is looked up as an identity.
Selection byPath(const std::vector<ListedDevice>& devices,
                 const std::vector<const ListedDevice*>& displays, const QString& path) {
    // Searches all devices and not just the displays, so the path of another device gets the
    // answer that it is not a display instead of being reported as unknown.
    const auto it = std::find_if(devices.begin(), devices.end(), [&path](const ListedDevice& d) {
        return QString::fromStdString(d.path) == path;
    });
    if (it == devices.end()) {
        // Any decision is passed on as it is, refusals included. Without one, it stays at the end
        // and the code falls through to the "no device at" messages.
        if (auto chosen = byIdentity(devices, path)) {
            return *chosen;
        }
    }
    if (it != devices.end() && it->display) {
        Selection s;
        s.targets = {&*it};
        return s;
    }
    if (it != devices.end()) {
        return refuse(
            ExitCode::NoDisplay,
            QStringLiteral("%1 is not a display (it is \"%2\")").arg(path, printable(it->label)));
    }
    if (displays.empty()) {
        return refuse(ExitCode::NoDisplay,
                      QStringLiteral("no device at %1; %2").arg(path, noDisplay(devices)));
    }
    return refuse(
        ExitCode::NoDisplay,
        QStringLiteral("no device at %1; displays found: %2").arg(path, pathsOf(displays)));
}

} // namespace

Selection selectDisplays(const std::vector<ListedDevice>& devices, const QString& device,
                         bool all) {
    std::vector<const ListedDevice*> displays;
    for (const ListedDevice& d : devices) {
        if (d.display) {
            displays.push_back(&d);
        }
    }
    // A named device settles the choice alone: all is not consulted after this.
    if (!device.isEmpty()) {
        return byPath(devices, displays, device);
    }
    if (displays.empty()) {
        return refuse(ExitCode::NoDisplay, noDisplay(devices));
    }
    // Two displays without all are refused as a usage error that lists both paths; with all, both
    // become targets. A single display is taken either way, and an empty list was refused above,
    // so targets has at least one entry below.
    if (displays.size() > 1 && !all) {
        return refuse(ExitCode::Usage,
                      QStringLiteral("%1 displays found: %2; choose one with --device PATH, or "
                                     "use --all")
                          .arg(displays.size())
                          .arg(pathsOf(displays)));
    }
    Selection s;
    s.targets = std::move(displays);
    return s;
}

} // namespace cli
