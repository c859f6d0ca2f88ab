/*
 * Drives a PluggableBus from newline-separated JSON read on a local socket, and writes the bus's
 * output reports back as JSON lines. Bytes gather in pending_ until a newline ends them;
 * parseEmulatorLine checks a line without touching the bus, and handle applies the result.
 * busIdByEmulatorId_ translates between the emulator's ids and those the bus gives out, and
 * records what this bridge has plugged. The map, the buffer and the socket belong to the bridge's
 * thread, so a report written on another thread is posted there through the mailbox.
 */
#include "link/virtual/emulator_bridge.h"

#include "link/contract/device_limits.h"
#include "link/contract/thread_mailbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QThread>
#include <QtGlobal>

#include <cmath>
#include <memory>
#include <mutex>

namespace hidlink {
namespace {

constexpr qsizetype kMaxIdChars = 64;
constexpr std::size_t kMaxReportBytes = 4096;
// Longest line accepted: a report of kMaxReportBytes in hex with room for the rest.
constexpr qsizetype kMaxLineBytes = 2 * kMaxReportBytes + 1024;
constexpr std::size_t kMaxDevices = 64;

bool fail(QString* error, const QString& reason) {
    if (error) {
        *error = reason;
    }
    return false;
}

// A missing key reads as an undefined value and fails the string test as a number would. out is
// already overwritten when the length test fails, so callers use it only after true.
bool readString(const QJsonObject& o, const char* key, qsizetype maxChars, bool allowEmpty,
                QString& out, QString* error) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) {
        return fail(error, QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key)));
    }
    out = v.toString();
    if ((!allowEmpty && out.isEmpty()) || out.size() > maxChars) {
        return fail(error, QStringLiteral("\"%1\" must have %2 to %3 characters")
                               .arg(QLatin1String(key))
                               .arg(allowEmpty ? 0 : 1)
                               .arg(maxChars));
    }
    return true;
}

// JSON numbers arrive as doubles, so range and wholeness are tested before the cast, which is
// undefined for values that do not fit: 22136 passes, 65536 and 1.5 are refused.
bool readU16(const QJsonObject& o, const char* key, std::uint16_t& out, QString* error) {
    const QJsonValue v = o.value(QLatin1String(key));
    const double d = v.isDouble() ? v.toDouble() : -1.0;
    if (!v.isDouble() || d < 0 || d > 65535 || std::floor(d) != d) {
        return fail(
            error,
            QStringLiteral("\"%1\" must be a whole number 0..65535").arg(QLatin1String(key)));
    }
    out = static_cast<std::uint16_t>(d);
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes 1 to 8192 digits into half as many bytes, so "01ff" gives 1 and 255. A failure midway
// leaves the pairs decoded so far in out; parseEmulatorLine then drops the whole message.
bool readReport(const QJsonObject& o, std::vector<std::uint8_t>& out, QString* error) {
    QString text;
    if (!readString(o, "report", qsizetype(2 * kMaxReportBytes), false, text, error)) {
        return false;
    }
    if (text.size() % 2 != 0) {
        return fail(error, QStringLiteral("\"report\" must have an even number of hex digits"));
    }
    const QByteArray hex = text.toLatin1();
    out.clear();
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]);
        const int lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0 || text[i].unicode() > 0x7F || text[i + 1].unicode() > 0x7F) {
            return fail(error, QStringLiteral("\"report\" must be hex digits"));
        }
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

// The optional USB serial number, bounded as a USB string is; an empty one is none.
bool readSerial(const QJsonObject& o, VirtualDevice& desc, QString* error) {
    // Only an absent key counts as no serial; an explicit null goes on to readString, which
    // refuses it.
    if (o.value(QLatin1String("serial")).isUndefined()) {
        return true;
    }
    QString serial;
    if (!readString(o, "serial", static_cast<qsizetype>(kMaxProductUnits), true, serial, error)) {
        return false;
    }
    desc.serialNumber = serial.toStdU16String();
    return true;
}

// The readers are joined by ||, so the first bad field ends the work and its reason is the one
// reported. A missing read_write means true.
bool readPlug(const QJsonObject& o, VirtualDevice& desc, QString* error) {
    QString product;
    if (!readString(o, "product", static_cast<qsizetype>(kMaxProductUnits), true, product, error) ||
        !readU16(o, "vendor_id", desc.vendorId, error) ||
        !readU16(o, "product_id", desc.productId, error) ||
        !readU16(o, "input_report_length", desc.inputReportLength, error) ||
        !readU16(o, "output_report_length", desc.outputReportLength, error)) {
        return false;
    }
    desc.product = product.toStdU16String();
    const QJsonValue rw = o.value(QLatin1String("read_write"));
    if (!rw.isUndefined() && !rw.isBool()) {
        return fail(error, QStringLiteral("\"read_write\" must be true or false"));
    }
    desc.readWrite = rw.isUndefined() || rw.toBool();
    return readSerial(o, desc, error);
}

} // namespace

std::optional<EmulatorMessage> parseEmulatorLine(const QByteArray& line, QString* error) {
    // Tested before the parser runs, so its work is bounded. onReadyRead limits only an unfinished
    // line, so a complete one can still come here too long.
    if (line.size() > kMaxLineBytes) {
        fail(error, QStringLiteral("line too long"));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        fail(error, QStringLiteral("not a JSON object"));
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    QString type;
    QString id;
    if (!readString(o, "type", 16, false, type, error) ||
        !readString(o, "id", kMaxIdChars, false, id, error)) {
        return std::nullopt;
    }
    EmulatorMessage m;
    m.id = id.toStdString();
    if (type == QLatin1String("plug")) {
        m.type = EmulatorMessage::Type::Plug;
        if (!readPlug(o, m.desc, error)) {
            return std::nullopt;
        }
        m.desc.location = m.id; // an emulated device is found where the emulator names it
    } else if (type == QLatin1String("unplug")) {
        m.type = EmulatorMessage::Type::Unplug;
    } else if (type == QLatin1String("input")) {
        m.type = EmulatorMessage::Type::Input;
        if (!readReport(o, m.report, error)) {
            return std::nullopt;
        }
    } else {
        fail(error, QStringLiteral("unknown type \"%1\"").arg(type));
        return std::nullopt;
    }
    return m;
}

// Compact JSON escapes newlines inside strings, so the one appended is the only one and ends the
// line. The bytes 1 and 255 become "01ff".
QByteArray formatOutputLine(const std::string& emulatorId,
                            const std::vector<std::uint8_t>& report) {
    const QByteArray bytes(reinterpret_cast<const char*>(report.data()),
                           static_cast<qsizetype>(report.size()));
    QJsonObject o;
    o.insert(QLatin1String("type"), QLatin1String("output"));
    o.insert(QLatin1String("id"), QString::fromStdString(emulatorId));
    o.insert(QLatin1String("report"), QString::fromLatin1(bytes.toHex()));
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

EmulatorBridge::EmulatorBridge(PluggableBus& bus, QObject* parent)
    : QObject(parent), bus_(bus), guard_(std::make_shared<ObserverGuard<EmulatorBridge>>(this)),
      mailbox_(std::make_unique<ThreadMailbox>(thread())) {
    // The writer may be on any thread, and may still be inside the observer when the bridge
    // goes: the guard keeps the bridge alive while a report is posted to it, and a later one
    // finds it gone. The socket is used only on this object's thread.
    bus_.setOutputObserver(
        [guard = guard_](const std::string& id, const std::vector<std::uint8_t>& r) {
            guard->withOwner([&id, &r](EmulatorBridge& bridge) {
                if (QThread::currentThread() == bridge.thread()) {
                    bridge.sendOutput(id, r);
                } else {
                    // Runs after the writer has returned, so id and report are copied.
                    bridge.mailbox_->post([b = &bridge, id, r] { b->sendOutput(id, r); });
                }
            });
        });
}

EmulatorBridge::~EmulatorBridge() {
    guard_->release(); // waits for a report being posted; the mailbox goes with the bridge
    // A write that has already picked up the old observer may still call it; the released guard
    // turns that call into nothing.
    bus_.setOutputObserver(nullptr);
    if (socket_) {
        // The socket is a child object and is destroyed after this body; cut off first, it cannot
        // call onDisconnected on a half-destroyed bridge.
        socket_->disconnect(this);
    }
    unplugAll();
}

bool EmulatorBridge::connectTo(const QString& path, int timeoutMs) {
    if (socket_) {
        // Without this, abort() would run onDisconnected and emit disconnected() for a change the
        // caller asked for.
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        unplugAll();
    }
    // Half a line from the old connection must not be joined to the first line of the new one.
    pending_.clear();
    discardingLine_ = false;
    socket_ = new QLocalSocket(this);
    connect(socket_, &QLocalSocket::readyRead, this, &EmulatorBridge::onReadyRead);
    connect(socket_, &QLocalSocket::disconnected, this, &EmulatorBridge::onDisconnected);
    socket_->connectToServer(path);
    if (!socket_->waitForConnected(timeoutMs)) {
        qWarning("emulator: cannot connect to %s: %s", qPrintable(path),
                 qPrintable(socket_->errorString()));
        socket_->disconnect(this);
        socket_->deleteLater();
        socket_ = nullptr;
        return false;
    }
    return true;
}

bool EmulatorBridge::isConnected() const {
    return socket_ && socket_->state() == QLocalSocket::ConnectedState;
}

// Data may stop in mid-line: with two newlines in the buffer, two lines are handled and the bytes
// after the second wait for the next call.
void EmulatorBridge::onReadyRead() {
    pending_ += socket_->readAll();
    for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
        const QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (discardingLine_) {
            discardingLine_ = false; // the end of an overlong line
            continue;
        }
        handleLine(line);
    }
    // More than 9216 bytes without a newline cannot become an acceptable line. Dropping them
    // bounds the buffer, and the flag keeps the line's tail from being parsed as a line of its
    // own.
    if (pending_.size() > kMaxLineBytes) {
        qWarning("emulator: skipped a line: line too long");
        pending_.clear();
        discardingLine_ = true;
    }
}

void EmulatorBridge::handleLine(const QByteArray& line) {
    if (line.trimmed().isEmpty()) {
        return;
    }
    QString error;
    const auto m = parseEmulatorLine(line, &error);
    if (!m) {
        qWarning("emulator: skipped a line: %s", qPrintable(error));
        return;
    }
    handle(*m);
}

// Applies one message to the bus. A message that does not fit the present devices is warned about
// and dropped: a second plug of an id leaves the first device as it was.
void EmulatorBridge::handle(const EmulatorMessage& m) {
    const auto it = busIdByEmulatorId_.find(m.id);
    if (m.type == EmulatorMessage::Type::Plug) {
        if (it != busIdByEmulatorId_.end()) {
            qWarning("emulator: device \"%s\" is plugged in already", m.id.c_str());
        } else if (busIdByEmulatorId_.size() >= kMaxDevices) {
            qWarning("emulator: too many devices; \"%s\" ignored", m.id.c_str());
        } else {
            busIdByEmulatorId_.emplace(m.id, bus_.plug(m.desc));
        }
        return;
    }
    if (it == busIdByEmulatorId_.end()) {
        qWarning("emulator: unknown device \"%s\"", m.id.c_str());
        return;
    }
    if (m.type == EmulatorMessage::Type::Unplug) {
        // Copied because erase ends the iterator; the entry goes first, so whatever the unplug
        // sets off finds the device gone from the map.
        const std::string busId = it->second;
        busIdByEmulatorId_.erase(it);
        bus_.unplug(busId);
    } else {
        bus_.deliverInput(it->second, m.report);
    }
}

void EmulatorBridge::onDisconnected() {
    unplugAll();
    pending_.clear();
    discardingLine_ = false;
    emit disconnected();
}

void EmulatorBridge::unplugAll() {
    // The loop runs over a local map, so a call that comes back here during an unplug finds
    // nothing to do and cannot disturb it. clear() is needed because a moved-from map has no
    // specified content.
    const auto devices = std::move(busIdByEmulatorId_);
    busIdByEmulatorId_.clear();
    for (const auto& [emulatorId, busId] : devices) {
        bus_.unplug(busId);
    }
}

// Searches by value, since the map is keyed the other way. A report for a device this bridge did
// not plug, or has unplugged by the time a posted report runs, is dropped, as is one written with
// no connection.
void EmulatorBridge::sendOutput(const std::string& busId, const std::vector<std::uint8_t>& report) {
    for (const auto& [emulatorId, id] : busIdByEmulatorId_) {
        if (id == busId) {
            if (isConnected()) {
                socket_->write(formatOutputLine(emulatorId, report));
            }
            return;
        }
    }
}

} // namespace hidlink
