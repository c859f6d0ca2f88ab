#pragma once
// The virtual bus driven from another process: the tool connects to a Unix-domain stream socket
// where an emulator listens, and speaks one JSON object per line (UTF-8):
//   emulator -> tool: {"type":"plug","id":"d1","product":"Orvalin","vendor_id":4660,
//                      "product_id":22136,"input_report_length":65,"output_report_length":65,
//                      "read_write":true}
//                     {"type":"unplug","id":"d1"}
//                     {"type":"input","id":"d1","report":"0101..."}  (lower-case hex, ID first)
//   tool -> emulator: {"type":"output","id":"d1","report":"0101..."}  (exact bytes written)
// Each plug or unplug is a device change; closing the socket unplugs every device. A malformed
// line is reported once on standard error and skipped; the connection stays.
#include "link/virtual/emulator_link.h"
#include "link/virtual/observer_guard.h"
#include "link/virtual/virtual_bus.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLocalSocket;

namespace hidlink {

class ThreadMailbox;

// One parsed emulator line. Pure: no I/O.
struct EmulatorMessage {
    enum class Type { Plug, Unplug, Input } type = Type::Plug;
    std::string id;
    VirtualDevice desc;               // Plug
    std::vector<std::uint8_t> report; // Input
};

// Parses one line; on failure returns nothing and sets *error to a short reason.
std::optional<EmulatorMessage> parseEmulatorLine(const QByteArray& line, QString* error);
// The line the tool sends for an output report (with the trailing newline).
QByteArray formatOutputLine(const std::string& emulatorId, const std::vector<std::uint8_t>& report);

// Built into the tarvik-emulator module, which the programs load on demand; the tests link it.
class EmulatorBridge : public QObject, public EmulatorLink {
    Q_OBJECT
public:
    EmulatorBridge(PluggableBus& bus, QObject* parent = nullptr);
    ~EmulatorBridge() override;

    // Connects to the socket at path; false (with a message on standard error) on failure.
    bool connectTo(const QString& path, int timeoutMs = 3000) override;
    bool isConnected() const;

signals:
    void disconnected();

private:
    void onReadyRead();
    void onDisconnected();
    void handleLine(const QByteArray& line);
    void handle(const EmulatorMessage& m);
    void unplugAll();
    void sendOutput(const std::string& busId, const std::vector<std::uint8_t>& report);

    PluggableBus& bus_;
    // Shared with the bus's output observer, which may run on a writer's thread.
    std::shared_ptr<ObserverGuard<EmulatorBridge>> guard_;
    std::unique_ptr<ThreadMailbox> mailbox_; // reports from other threads, to the bridge's
    QLocalSocket* socket_ = nullptr;
    QByteArray pending_;
    bool discardingLine_ = false; // the rest of an overlong line is skipped
    std::map<std::string, std::string> busIdByEmulatorId_;
};

} // namespace hidlink
