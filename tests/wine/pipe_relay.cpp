// An emulator's end of the local socket on Windows, for the tests under Wine: listens on a
// named pipe with QLocalServer (the form QLocalSocket reaches on Windows) and relays bytes
// between the one client that connects and this program's standard input and output, so that
// a test script outside Wine can speak the emulator's line protocol.
//   tarvik-pipe-relay NAME     prints "listening" once the pipe \\.\pipe\NAME is open; ends
//                              when its input ends or the client goes.
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <thread>

namespace {

void writeOut(const QByteArray& data) {
    std::fwrite(data.constData(), 1, static_cast<std::size_t>(data.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvik-pipe-relay NAME\n");
        return 1;
    }
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);

    QLocalServer server;
    if (!server.listen(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QLocalSocket* client = nullptr;
    QByteArray pending; // what the input held before the client came
    QObject::connect(&server, &QLocalServer::newConnection, &app, [&] {
        if (client != nullptr) {
            delete server.nextPendingConnection(); // one client only
            return;
        }
        client = server.nextPendingConnection();
        QObject::connect(client, &QLocalSocket::readyRead, &app,
                         [&] { writeOut(client->readAll()); });
        QObject::connect(client, &QLocalSocket::disconnected, &app, [&] { app.quit(); });
        client->write(pending);
        pending.clear();
    });
    writeOut("listening\n");

    // Standard input is read on a thread of its own; each piece goes to the client on the main
    // thread, and the end of the input closes the connection.
    std::thread input([&app, &client, &pending] {
        char buf[4096];
        for (;;) {
            // _read returns what has come so far; fread would wait for a full buffer.
            const int n = _read(_fileno(stdin), buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            const QByteArray piece(buf, static_cast<qsizetype>(n));
            QMetaObject::invokeMethod(&app, [&client, &pending, piece] {
                if (client != nullptr) {
                    client->write(piece);
                } else {
                    pending += piece;
                }
            });
        }
        QMetaObject::invokeMethod(&app, [&app, &client] {
            if (client != nullptr) {
                client->disconnectFromServer();
            }
            app.quit();
        });
    });
    const int result = app.exec();
    // The input thread may still wait in _read: end the process here, without tearing down
    // the objects it refers to.
    std::fflush(stdout);
    std::_Exit(result);
}
