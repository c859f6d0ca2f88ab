#pragma once
// Fixtures of the command-line tool's tests: an in-process run against a virtual bus, and a
// small display emulator on a local socket for runs of the real executable.
#include "cli/exit_codes.h"
#include "link/virtual/virtual_bus.h"
#include "protocol/settings_block.h"
#include "sim/simulated_display.h"

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QLocalSocket;

namespace testsupport {

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs `tarvik-cli args...` in-process against the devices of backend; stdinText is what
// "settings set -" reads.
CliRun runOnBus(hidlink::HidBackend& backend, const QStringList& args,
                const QByteArray& stdinText = {});

// Runs the real executable with args (and stdinText on its standard input) while the event
// loop keeps running, so that an emulator in this process can answer. Bounded by timeoutMs.
CliRun runBinary(const QStringList& args, const QByteArray& stdinText = {}, int timeoutMs = 30000);

// An exit code as the process ends with it.
inline int code(cli::ExitCode c) {
    return cli::toInt(c);
}

// The settings block of a "Save settings" report, as bytes to feed a model.
inline std::vector<std::uint8_t> saveBlock(const protocol::WorkModeSettings& s) {
    const protocol::SettingsBytes b = protocol::encodeSettings(s);
    return {b.begin(), b.end()};
}

// Slave-mode settings with the given device address and a timeout of 1234 ms.
inline protocol::WorkModeSettings slave(int address) {
    protocol::WorkModeSettings s;
    s.deviceAddress = std::uint8_t(address);
    s.timeout = 1234;
    return s;
}

// Feeds the model an output report, as if the tool had written it (report ID 1 first).
void feed(sim::SimulatedDisplay& model, std::vector<std::uint8_t> payload);

// A display emulator: listens on a local socket and, when the tool connects, plugs every
// display added before, answering each output report from that display's simulated model.
class TestEmulator : public QObject {
    Q_OBJECT
public:
    struct Display {
        QString id;
        bool answering = true;
        sim::SimulatedDisplay model;
    };

    TestEmulator();
    ~TestEmulator() override; // drops the connections before the displays and buffers go
    bool listen();
    QString path() const { return server_.fullServerName(); }
    Display& addDisplay(const QString& id);

private:
    void onConnection();
    void onReadyRead(QLocalSocket* socket);
    void handleLine(QLocalSocket* socket, const QByteArray& line);

    QLocalServer server_;
    std::vector<std::unique_ptr<Display>> displays_;
    std::map<QLocalSocket*, QByteArray> pending_;
};

} // namespace testsupport
