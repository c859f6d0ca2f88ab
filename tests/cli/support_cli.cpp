/*
 * Runs the command-line tool for tests in two ways and plays the displays for one of them.
 * runOnBus calls the option parser and runCli directly, with strings in place of the standard
 * streams. runBinary starts the executable and keeps turning the event loop, because TestEmulator
 * answers from this same process. The emulator announces its displays once per connection, so
 * addDisplay has to come before the tool connects. After that, bytes are gathered per socket into
 * lines, and each output report goes to the matching model, whose answer returns on the same
 * socket.
 */
#include "support_cli.h"

#include "cli/cli_options.h"
#include "cli/run_cli.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

namespace testsupport {
namespace {

// Every run of the tool in these tests keeps its history in a data folder of the test's own,
// also when the test is started without the environment ctest gives it.
struct OwnDataHome {
    // A folder already named in the environment is kept; only an unset or empty variable is
    // replaced.
    OwnDataHome() {
        if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME")) {
            folder = std::make_unique<QTemporaryDir>();
            qputenv("XDG_DATA_HOME", folder->path().toUtf8());
        }
    }
    // Owns the folder until the program ends, since QTemporaryDir deletes it when destroyed. Null
    // when the environment named one.
    std::unique_ptr<QTemporaryDir> folder;
};
// Constructed before main, so the variable is set before a test runs, and the processes runBinary
// starts inherit it.
const OwnDataHome ownDataHome;

} // namespace

CliRun runOnBus(hidlink::HidBackend& backend, const QStringList& args,
                const QByteArray& stdinText) {
    CliRun run;
    // The parser expects the program name first, as in argv.
    const cli::ParsedOptions parsed =
        cli::parseCliOptions(QStringList{QStringLiteral("tarvik-cli")} + args);
    if (!parsed.options) {
        run.code = 1;
        run.err = parsed.error;
        return run;
    }
    // QBuffer works on a QByteArray it does not own, so this copy has to outlive runCli.
    QByteArray input = stdinText;
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = cli::runCli(*parsed.options, backend, false, cli::CliIo{out, err, &in});
    out.flush();
    err.flush();
    return run;
}

CliRun runBinary(const QStringList& args, const QByteArray& stdinText, int timeoutMs) {
    // The code stays -1 if the process does not start or finish; err then says which.
    CliRun run;
    QProcess process;
    process.start(QStringLiteral(TARVIK_CLI_PATH), args);
    if (!process.waitForStarted(timeoutMs)) {
        run.err = QStringLiteral("tarvik-cli did not start: ") + process.errorString();
        return run;
    }
    process.write(stdinText);
    // Without the end of input, a tool reading its settings from "-" would wait for more.
    process.closeWriteChannel();
    // The running time is counted from here, apart from the wait for the start above.
    const QDeadlineTimer deadline(timeoutMs);
    // processEvents lets the emulator's slots run; one long waitForFinished would leave the tool
    // waiting for answers that this process never gets to send.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        process.waitForFinished(5);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(timeoutMs);
        run.err = QStringLiteral("tarvik-cli did not finish in time");
        return run;
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    // exitCode means nothing after a crash, so a crash is reported as -1.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// Puts report ID 1 in front: {2, 9} reaches the model as {1, 2, 9}. The model's answer is dropped.
void feed(sim::SimulatedDisplay& model, std::vector<std::uint8_t> payload) {
    payload.insert(payload.begin(), std::uint8_t{1});
    model.handleOutputReport(payload.data(), payload.size());
}

TestEmulator::TestEmulator() {
    connect(&server_, &QLocalServer::newConnection, this, &TestEmulator::onConnection);
}

TestEmulator::~TestEmulator() {
    // The sockets are children of server_, which is destroyed after pending_. Deleting them here,
    // with their signals cut, keeps the disconnected handler from touching a map that is gone.
    for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>()) {
        socket->disconnect(this);
        delete socket;
    }
}

bool TestEmulator::listen() {
    // The random part keeps test programs that run at the same time from claiming one name.
    const QString name =
        QStringLiteral("tarvik-cli-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return server_.listen(name);
}

// The reference stays valid when more displays are added, because the vector holds pointers.
TestEmulator::Display& TestEmulator::addDisplay(const QString& id) {
    displays_.push_back(std::make_unique<Display>());
    displays_.back()->id = id;
    return *displays_.back();
}

void TestEmulator::onConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            pending_.erase(socket);
            // The signal can arrive while onReadyRead still uses the socket, so deletion waits for
            // the event loop.
            socket->deleteLater();
        });
        QByteArray plugs;
        for (const auto& d : displays_) {
            plugs += QStringLiteral("{\"type\":\"plug\",\"id\":\"%1\",\"product\":\"Orvalin\","
                                    "\"vendor_id\":4660,\"product_id\":22136,"
                                    "\"input_report_length\":65,\"output_report_length\":65}\n")
                         .arg(d->id)
                         .toUtf8();
        }
        socket->write(plugs); // all at once, as one announcement
    }
}

// The pending bytes are taken out of the map while the lines are handled: writing an answer may
// report the socket disconnected, which drops its entry.
void TestEmulator::onReadyRead(QLocalSocket* socket) {
    QByteArray buffer;
    if (auto it = pending_.find(socket); it != pending_.end()) {
        buffer = std::move(it->second);
        pending_.erase(it);
    }
    buffer += socket->readAll();
    // With "A\nB\nCo" in the buffer, A and B are handled and "Co" waits for the next read.
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
        const QByteArray line = buffer.left(end);
        buffer.remove(0, end + 1);
        handleLine(socket, line);
    }
    // A socket that disconnected meanwhile must not get its entry back, as it is about to be
    // deleted.
    if (socket->state() == QLocalSocket::ConnectedState) {
        pending_[socket] = buffer;
    }
}

void TestEmulator::handleLine(QLocalSocket* socket, const QByteArray& line) {
    // A line that is not valid JSON gives an empty object and is ignored by the type check.
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.value(QStringLiteral("type")).toString() != u"output") {
        return;
    }
    const QString id = o.value(QStringLiteral("id")).toString();
    const QByteArray report =
        QByteArray::fromHex(o.value(QStringLiteral("report")).toString().toLatin1());
    for (const auto& d : displays_) {
        if (d->id != id) {
            continue;
        }
        // The model hears the report even if the display is set not to answer, so its state still
        // changes.
        const auto answer = d->model.handleOutputReport(
            reinterpret_cast<const std::uint8_t*>(report.constData()), std::size_t(report.size()));
        if (d->answering && !answer.empty()) {
            const QByteArray hex =
                QByteArray(reinterpret_cast<const char*>(answer.data()), qsizetype(answer.size()))
                    .toHex();
            socket->write("{\"type\":\"input\",\"id\":\"" + id.toUtf8() + "\",\"report\":\"" + hex +
                          "\"}\n");
        }
    }
}

} // namespace testsupport
