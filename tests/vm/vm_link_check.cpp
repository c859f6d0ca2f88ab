// vm_link_check: runs inside the test virtual machine against tarvik-uhid-display and checks the
// real link layer (the system's HID backend, device controller, device) on the kernel's own HID
// stack: discovery with the report lengths from the report descriptor, writes and reads through
// hidraw, hot-plug through the kernel's uevents, a display without read/write access, and a
// data handler set to none (the reading thread stops) that returns at once, and a burst of
// commands written back to back whose outcomes and answers all come back to the main thread, in
// order, from the writing and reading threads.
//
// Usage: vm_link_check connect-replug | no-access | stop | burst
// Prints one "CHECK <name>: PASS|FAIL <details>" line per check; exits 0 only when all pass.
// Every wait is bounded.
#include "link/devices/device_controller.h"
#include "link/devices/output_frame.h"
#include "protocol/commands.h"
#include "protocol/settings_block.h"
#include "sim/simulated_display.h"
#include "startup/backend_choice.h"
#include "vm_check_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using hidlink::HidDevice;
using testsupport::Checks;
using testsupport::kVmWaitMs;
using testsupport::waitProcessingEvents;

const QString kDisplayName = QStringLiteral("Orvalin");
constexpr std::uint16_t kLength = 65; // report ID + 64 bytes, both ways

// The window's device-change rules without the window: on every change the display of the
// last pass is checked in, and the last device named "Orvalin" is checked out and, when it
// has read/write access, given a data handler.
class Probe {
public:
    Probe() : controller_(*backend_.backend()) {
        QObject::connect(&controller_, &hidlink::DeviceController::deviceChange,
                         [this] { onDeviceChange(); });
    }
    ~Probe() { release(); }

    HidDevice* display() const { return display_; }
    bool displayListed() const { return listed_; }
    int changes() const { return changes_; }
    // Gives the device the probe's data handler (its reading thread starts).
    void listen(HidDevice& dev);
    // Every input report delivered since the last clear, report ID first.
    std::vector<std::vector<std::uint8_t>>& reports() { return reports_; }

private:
    void onDeviceChange();
    void take(int idx);
    void release();

    startup::Backend backend_{startup::BackendChoice{}}; // the system's HID devices
    hidlink::DeviceController controller_;
    HidDevice* display_ = nullptr;
    bool listed_ = false;
    int changes_ = 0;
    std::vector<std::vector<std::uint8_t>> reports_;
};

std::string describe(const HidDevice& dev) {
    char ids[32];
    std::snprintf(ids, sizeof ids, "%04X:%04X", dev.vendorId(), dev.productId());
    return "\"" + dev.productName().toStdString() + "\" " + ids + " " + dev.path() + " in " +
           std::to_string(dev.inputReportLength()) + " out " +
           std::to_string(dev.outputReportLength()) +
           (dev.hasReadWriteAccess() ? " read/write" : " no access");
}

void Probe::onDeviceChange() {
    ++changes_;
    release();
    listed_ = false;
    std::printf("device change %d:\n", changes_);
    controller_.enumerate([this](HidDevice& dev, int idx) {
        std::printf("  %s\n", describe(dev).c_str());
        if (dev.productName() == kDisplayName) {
            listed_ = true;
            take(idx);
        }
        return true;
    });
    std::fflush(stdout);
}

void Probe::take(int idx) {
    HidDevice* dev = controller_.checkOutByIndex(idx);
    if (!dev) {
        return;
    }
    release(); // an earlier match of this pass
    display_ = dev;
    if (dev->hasReadWriteAccess()) {
        listen(*dev);
    }
}

void Probe::listen(HidDevice& dev) {
    dev.setDataHandler(
        [this](HidDevice&, std::uint8_t id, const std::uint8_t* data, std::uint16_t size) {
            std::vector<std::uint8_t> report{id};
            report.insert(report.end(), data, data + size);
            reports_.push_back(std::move(report));
        });
}

void Probe::release() {
    if (display_) {
        display_->setDataHandler(nullptr);
        controller_.checkIn(display_);
        display_ = nullptr;
    }
}

bool foundAsExpected(const HidDevice* dev, bool expectAccess, std::string* details) {
    if (!dev) {
        *details = "no device named Orvalin was checked out";
        return false;
    }
    *details = describe(*dev);
    return dev->productName() == kDisplayName && dev->inputReportLength() == kLength &&
           dev->outputReportLength() == kLength && dev->hasReadWriteAccess() == expectAccess;
}

std::string hex(const std::vector<std::uint8_t>& bytes, std::size_t max = 16) {
    std::string s;
    char b[4];
    for (std::size_t i = 0; i < bytes.size() && i < max; ++i) {
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        s += b;
    }
    return bytes.size() > max ? s + "..." : s;
}

// Sends one command to the display and to a mirror model that heard every earlier command too;
// the display's answer must be the mirror's, byte for byte.
bool exchange(Probe& probe, sim::SimulatedDisplay& mirror, const std::vector<std::uint8_t>& payload,
              std::string* details) {
    HidDevice* dev = probe.display();
    if (!dev) {
        *details = "no display";
        return false;
    }
    const hidlink::OutputFrame frame =
        hidlink::buildOutputFrame(payload.data(), payload.size(), dev->outputReportLength());
    const std::vector<std::uint8_t> expected =
        mirror.handleOutputReport(frame.bytes.data(), frame.length);
    probe.reports().clear();
    if (!dev->writeReport(frame.bytes.data(), frame.length)) {
        *details = "write of " + std::to_string(frame.length) + " bytes failed";
        return false;
    }
    if (!waitProcessingEvents([&] { return !probe.reports().empty(); }, kVmWaitMs)) {
        *details = "no answer";
        return false;
    }
    const std::vector<std::uint8_t>& got = probe.reports().front();
    *details = "wrote " + std::to_string(frame.length) + " bytes, got " +
               std::to_string(got.size()) + ": " + hex(got);
    if (got != expected) {
        *details += " expected " + hex(expected);
        return false;
    }
    return true;
}

std::vector<std::uint8_t> readSettingsPayload() {
    const auto p = protocol::readCommand(protocol::Command::ReadSettings);
    return {p.begin(), p.end()};
}

std::vector<std::uint8_t> saveSettingsPayload() {
    protocol::WorkModeSettings s;
    s.mode = 2;
    s.deviceAddress = 42;
    s.timeout = 1234;
    s.rows[3].active = true;
    s.rows[3].address = 0xBEEF;
    s.rows[3].type = 4;
    s.changeScreen = 60000;
    const protocol::SettingsBytes block = protocol::encodeSettings(s);
    return {block.begin(), block.end()};
}

// Whether the latest answer carries the block that was saved (code 1 in place of code 0).
bool answerHoldsSaved(Probe& probe, const std::vector<std::uint8_t>& saved) {
    const auto& got = probe.reports().front();
    return got.size() > saved.size() && got[1] == 1 &&
           std::equal(saved.begin() + 1, saved.end(), got.begin() + 2);
}

// Read, save, read again; stops at the first failure (a display that does not answer would
// only add waits).
void checkExchanges(Checks& checks, Probe& probe, sim::SimulatedDisplay& mirror) {
    const std::vector<std::uint8_t> saved = saveSettingsPayload();
    const struct {
        const char* name;
        std::vector<std::uint8_t> payload;
        bool holdsSaved; // the answer must carry the saved block
    } steps[] = {{"read-settings", readSettingsPayload(), false},
                 {"save-settings", saved, false},
                 {"read-back-settings", readSettingsPayload(), true}};
    bool ok = true;
    for (const auto& step : steps) {
        std::string d = "not reached";
        ok = ok && exchange(probe, mirror, step.payload, &d);
        ok = ok && (!step.holdsSaved || answerHoldsSaved(probe, saved));
        checks.report(step.name, ok, d);
    }
}

void runConnectReplug(Checks& checks) {
    Probe probe;
    sim::SimulatedDisplay mirror;
    std::string d;
    waitProcessingEvents([&] { return probe.display() != nullptr; }, kVmWaitMs);
    checks.report("found", foundAsExpected(probe.display(), true, &d), d);
    if (!probe.display()) {
        return;
    }
    checkExchanges(checks, probe, mirror);

    const int before = probe.changes();
    const bool gone = waitProcessingEvents(
        [&] { return probe.changes() > before && !probe.displayListed(); }, kVmWaitMs);
    checks.report("unplug-seen", gone && !probe.display(),
                  "after " + std::to_string(probe.changes() - before) + " device change(s)");
    if (!gone) {
        return; // the display still listed is not a re-plug
    }
    waitProcessingEvents([&] { return probe.display() != nullptr; }, kVmWaitMs);
    checks.report("replug-seen", foundAsExpected(probe.display(), true, &d), d);
    if (probe.display()) {
        checks.report("read-settings-after-replug",
                      exchange(probe, mirror, readSettingsPayload(), &d), d);
    }
}

void runNoAccess(Checks& checks) {
    Probe probe;
    std::string d;
    waitProcessingEvents([&] { return probe.display() != nullptr; }, kVmWaitMs);
    checks.report("found-without-access", foundAsExpected(probe.display(), false, &d), d);
    if (HidDevice* dev = probe.display()) {
        const auto payload = readSettingsPayload();
        const auto frame = hidlink::buildOutputFrame(payload.data(), payload.size(), kLength);
        checks.report("write-refused", !dev->writeReport(frame.bytes.data(), frame.length),
                      "a write to a display without access must fail");
    }
}

// Waits for the display with read/write access; reports "found" and returns it, or null.
HidDevice* waitForDisplay(Checks& checks, Probe& probe) {
    std::string d;
    waitProcessingEvents([&] { return probe.display() != nullptr; }, kVmWaitMs);
    const bool found = foundAsExpected(probe.display(), true, &d);
    checks.report("found", found, d);
    return found ? probe.display() : nullptr;
}

// Removing the data handler stops the device's reading thread; it must return at once, not
// when the thread next looks up from a timed wait. Each stop comes a different time after the
// thread started, so a thread that waits in 100 ms slices shows a long stop in at least one.
// The bound is generous for an emulated machine: it tells "at once" from "after a slice" and is
// no speed figure (those are measured by the benchmarks).
void runStop(Checks& checks) {
    constexpr qint64 kBoundMs = 50;
    Probe probe;
    HidDevice* const found = waitForDisplay(checks, probe);
    if (!found) {
        return;
    }
    HidDevice& dev = *found;
    qint64 worst = 0;
    std::string times;
    for (const int afterMs : {10, 25, 40, 55, 70, 85}) {
        dev.setDataHandler(nullptr);
        probe.listen(dev);
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        QElapsedTimer timer;
        timer.start();
        dev.setDataHandler(nullptr);
        const qint64 ms = timer.elapsed();
        worst = std::max(worst, ms);
        times += (times.empty() ? "" : ", ") + std::to_string(ms) + " ms " +
                 std::to_string(afterMs) + " ms after the start";
    }
    checks.report("stop-returns-at-once", worst <= kBoundMs,
                  "stops took " + times + " (each at most " + std::to_string(kBoundMs) + " ms)");
}

// Writes commands back to back without waiting for answers: the writer's thread queues them
// and reports each outcome, the reading thread hands each answer over; every outcome and every
// answer must reach this thread, the answers in the order of the commands (each save carries a
// different device address, so a lost or swapped answer shows).
void runBurst(Checks& checks) {
    constexpr int kPairs = 16; // a save and a read each: within the kernel's 64-report queue
    Probe probe;
    sim::SimulatedDisplay mirror;
    HidDevice* const found = waitForDisplay(checks, probe);
    if (!found) {
        return;
    }
    HidDevice& dev = *found;
    int written = 0;
    int failed = 0;
    QObject::connect(&dev, &HidDevice::writeFinished, [&](int r) { ++(r > 0 ? written : failed); });
    std::vector<std::vector<std::uint8_t>> expected;
    probe.reports().clear();
    for (int i = 0; i < kPairs; ++i) {
        protocol::WorkModeSettings s;
        s.deviceAddress = static_cast<std::uint8_t>(i + 1);
        const protocol::SettingsBytes block = protocol::encodeSettings(s);
        for (const std::vector<std::uint8_t>& payload :
             {std::vector<std::uint8_t>(block.begin(), block.end()), readSettingsPayload()}) {
            const hidlink::OutputFrame frame =
                hidlink::buildOutputFrame(payload.data(), payload.size(), dev.outputReportLength());
            expected.push_back(mirror.handleOutputReport(frame.bytes.data(), frame.length));
            if (!dev.writeReport(frame.bytes.data(), frame.length)) {
                ++failed;
            }
        }
    }
    const auto total = expected.size();
    waitProcessingEvents(
        [&] {
            return failed > 0 ||
                   (static_cast<std::size_t>(written) == total && probe.reports().size() >= total);
        },
        kVmWaitMs);
    checks.report("burst-writes-finished", written == static_cast<int>(total) && failed == 0,
                  std::to_string(written) + " of " + std::to_string(total) + " written, " +
                      std::to_string(failed) + " failed");
    std::size_t inOrder = 0;
    while (inOrder < std::min(total, probe.reports().size()) &&
           probe.reports()[inOrder] == expected[inOrder]) {
        ++inOrder;
    }
    checks.report("burst-answers-in-order", inOrder == total && probe.reports().size() == total,
                  std::to_string(probe.reports().size()) + " answers for " + std::to_string(total) +
                      " commands, the first " + std::to_string(inOrder) + " as the mirror's");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string mode = argc == 2 ? argv[1] : "";
    Checks checks;
    if (mode == "connect-replug") {
        runConnectReplug(checks);
    } else if (mode == "no-access") {
        runNoAccess(checks);
    } else if (mode == "stop") {
        runStop(checks);
    } else if (mode == "burst") {
        runBurst(checks);
    } else {
        std::fprintf(stderr, "usage: vm_link_check connect-replug | no-access | stop | burst\n");
        return 2;
    }
    return checks.failed() == 0 ? 0 : 1;
}
