/*
 * Takes a command from its words to an exit code. The command is first prepared into a list of
 * requests, with its input read and checked, so bad input ends the run before any device is opened
 * or written to. Then the device list is awaited, the displays are chosen, and each chosen display
 * gets its turn: its requests go out one by one, and each answer is passed to the request's own
 * handler. One Prepared serves all the displays, so what it has learned is reset at the start of
 * each turn.
 */
#include "cli/run_cli.h"

#include "cli/cli_log.h"
#include "cli/commands.h"
#include "cli/device_requests.h"
#include "cli/history_keeping.h"
#include "cli/select_displays.h"
#include "history/history_root.h"
#include "keptconfig/config_file.h"
#include "startup/backend_choice.h"
#include "version.h"

#include <QFile>

namespace cli {
namespace {

// Limits settings files as well as configuration files, since both are read through readBounded.
constexpr qsizetype kMaxFileSize = keptconfig::kMaxConfigFileSize;

// Reads at most one byte more than a configuration file may hold, so that an endless input
// ends.
std::optional<QByteArray> readBounded(QIODevice& in) {
    QByteArray data;
    while (data.size() <= kMaxFileSize) {
        // Asks for what is left up to one byte over the limit. After exactly kMaxFileSize bytes it
        // asks for 1 more, and if that comes, the loop condition ends the reading. The extra byte
        // lets a later size check tell an oversized input from one that just fits.
        const QByteArray chunk = in.read(kMaxFileSize + 1 - data.size());
        if (chunk.isEmpty()) {
            break;
        }
        data += chunk;
    }
    return data;
}

std::optional<QByteArray> readSettingsFile(const QString& path, QIODevice* in, Reporter& r) {
    if (path == u"-") {
        // main passes a closed file when standard input could not be opened, and CliIo leaves the
        // pointer null by default; both end here.
        if (in == nullptr || !in->isReadable()) {
            r.err(QStringLiteral("cannot read the settings from standard input"));
            return std::nullopt;
        }
        return readBounded(*in);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.err(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return readBounded(file);
}

// Turns the command's words into requests without touching a device. The words must have been
// checked before: whatever is not named here is taken as the contrast command, and a second word
// other than "get" as a set. Words that were not given read as empty strings.
Prepared prepareCommand(const CliOptions& o, Reporter& r, QIODevice* in) {
    const QString cmd = o.words.value(0);
    const QString sub = o.words.value(1);
    const QString arg = o.words.value(2);
    if (cmd == u"list") {
        Prepared p;
        p.list = true;
        return p;
    }
    if (cmd == u"diag") {
        return prepareDiag(o.json);
    }
    const bool get = sub == u"get";
    if (cmd == u"settings") {
        if (get) {
            return prepareSettingsGet(o.all);
        }
        const auto json = readSettingsFile(arg, in, r);
        // No message is needed here, as readSettingsFile has already said why it returned nothing.
        return json ? prepareSettingsSet(*json, r) : failed(ExitCode::BadInput);
    }
    if (cmd == u"config") {
        if (get) {
            return prepareConfigGet(o.all);
        }
        const auto json = readSettingsFile(arg, in, r);
        return json ? prepareConfigSet(*json, r) : failed(ExitCode::BadInput);
    }
    if (cmd == u"baud") {
        return get ? prepareBaudGet() : prepareBaudSet(arg, r);
    }
    return get ? prepareContrastGet() : prepareContrastSet(arg, r);
}

const char* statusName(Answer::Status s) {
    switch (s) {
    case Answer::Status::Answered:
        return "received:";
    case Answer::Status::NoAnswer:
        return "missing (time-out)";
    case Answer::Status::Gone:
        return "missing (device gone)";
    case Answer::Status::WriteFailed:
        return "missing (write failed)";
    case Answer::Status::WriteTimedOut:
        return "missing (the display took no data)";
    case Answer::Status::TooLong:
        return "missing (command too long, not sent)";
    }
    return "";
}

QString commandNameFor(const Request& req) {
    // The number is the payload's first byte, the command code, so a request must not have an
    // empty payload.
    return QStringLiteral("%1 (command %2)").arg(req.name).arg(req.payload.at(0));
}

// Sends one request and turns the outcome into an exit code, with a message for each failure of
// the exchange. Three statuses mean the command did not get out and give WriteFailed; a silent
// display and one that went away both give NoAnswer. Only an answer that is long enough reaches
// onAnswer, whose result is then the request's result.
ExitCode runRequest(DisplaySession& session, const ListedDevice& d, const Request& req,
                    int timeoutMs, Reporter& r) {
    // This has to come before the exchange, because device is null when the check-out failed.
    if (!d.readWrite || d.device == nullptr) {
        r.err(accessDeniedMessage(d.path));
        return ExitCode::AccessDenied;
    }
    qCDebug(lcProtocol).noquote() << "sending to" << d.path.c_str() << hexOf(req.payload);
    const Answer a = session.exchange(*d.device, req.payload, timeoutMs);
    qCDebug(lcProtocol).noquote() << "answer" << statusName(a.status) << hexOf(a.data);
    switch (a.status) {
    case Answer::Status::TooLong:
        r.err(QStringLiteral("the display's output report (%1 bytes with its ID) cannot carry "
                             "%2, %3 bytes; nothing was sent")
                  .arg(d.device->outputReportLength())
                  .arg(commandNameFor(req))
                  .arg(req.payload.size()));
        return ExitCode::WriteFailed;
    case Answer::Status::WriteFailed:
        r.err(QStringLiteral("writing %1 to the display failed").arg(commandNameFor(req)));
        return ExitCode::WriteFailed;
    case Answer::Status::WriteTimedOut:
        r.err(QStringLiteral("the display took no data for %1 within %2 ms")
                  .arg(commandNameFor(req))
                  .arg(timeoutMs));
        return ExitCode::WriteFailed;
    case Answer::Status::NoAnswer:
        r.err(
            QStringLiteral("no answer to %1 within %2 ms").arg(commandNameFor(req)).arg(timeoutMs));
        return ExitCode::NoAnswer;
    case Answer::Status::Gone:
        r.err(
            QStringLiteral("the display went away before it answered %1").arg(commandNameFor(req)));
        return ExitCode::NoAnswer;
    case Answer::Status::Answered:
        break;
    }
    // answerSize is a minimum that counts the response code but not the report ID. With answerSize
    // 4, an answer of 3 bytes is refused and one of 60 passes, so onAnswer may read the first
    // answerSize bytes without checking the length again.
    if (a.data.size() < req.answerSize) {
        r.err(QStringLiteral("the answer to %1 is too short: %2 bytes, %3 needed")
                  .arg(commandNameFor(req))
                  .arg(a.data.size())
                  .arg(req.answerSize));
        return ExitCode::BadAnswer;
    }
    return req.onAnswer(a.data, r);
}

// After a failed save of a run of several: what the display confirmed before it.
void reportSavedBefore(const std::vector<Request>& requests, std::size_t failedAt, Reporter& r) {
    // Says nothing for a single request, or when the failed request was not one that saves. With
    // three saving requests and failedAt 2, the message names what requests 0 and 1 saved; with
    // failedAt 0 the list is empty and it says that nothing was saved.
    if (requests.size() < 2 || requests[failedAt].saved.isEmpty()) {
        return;
    }
    QStringList saved;
    for (std::size_t i = 0; i < failedAt; ++i) {
        saved << requests[i].saved;
    }
    r.err(saved.isEmpty() ? QStringLiteral("nothing was saved")
                          : QStringLiteral("saved before the failure: %1").arg(saved.join(", ")));
}

// The requests one after the other; the first failure ends the display's turn. What the turn
// learned of the display goes into its history (when one is kept), also after a failure.
ExitCode runRequests(DisplaySession& session, const ListedDevice& d, const Prepared& p,
                     int timeoutMs, history::Store* store, Reporter& r) {
    // p is const, but learned points to an object shared with the request handlers. Without this
    // reset, a display that fails early would be recorded with the settings of the display before
    // it.
    if (p.learned) {
        forgetLearned(*p.learned);
    }
    ExitCode c = ExitCode::Ok;
    for (std::size_t i = 0; i < p.requests.size() && c == ExitCode::Ok; ++i) {
        c = runRequest(session, d, p.requests[i], timeoutMs, r);
        if (c != ExitCode::Ok) {
            reportSavedBefore(p.requests, i, r);
        }
    }
    // Runs once all requests have succeeded, and its result becomes the result of the turn.
    if (c == ExitCode::Ok && p.done) {
        c = p.done(r);
    }
    // What was confirmed before a failed request is still true of the display, so c is not looked
    // at here.
    if (store != nullptr && p.learned) {
        keepInHistory(*store, d, *p.learned, r);
    }
    return c;
}

int runPrepared(const Prepared& p, const CliOptions& o, hidlink::HidBackend& backend,
                bool lateAnnouncements, Reporter& r) {
    // The session has to live until the loop below ends: the chosen targets point into its device
    // list, which no longer changes once waitForDevices has returned.
    DisplaySession session(backend);
    session.waitForDevices(o.timeoutMs, lateAnnouncements);
    // Listing needs no display, so it comes before the selection, which would refuse a list
    // without one.
    if (p.list) {
        return toInt(runList(session.devices(), r));
    }
    const Selection selection = selectDisplays(session.devices(), o.device, o.all);
    qCDebug(lcCli) << session.devices().size() << "device(s) listed," << selection.targets.size()
                   << "display(s) chosen";
    if (selection.code != ExitCode::Ok) {
        r.err(selection.error);
        return toInt(selection.code);
    }
    std::optional<history::Store> store;
    // The store is set up only for a command that learns something, and only while history is
    // switched on.
    if (o.keepHistory && p.learned) {
        store.emplace(history::defaultHistoryRoot());
    }
    ExitCode first = ExitCode::Ok;
    for (const ListedDevice* target : selection.targets) {
        r.setPrefix(o.all ? QString::fromStdString(target->path) + QStringLiteral(": ")
                          : QString());
        const ExitCode c =
            runRequests(session, *target, p, o.timeoutMs, store ? &*store : nullptr, r);
        // A failure on one display does not stop the others, and the first failure gives the exit
        // code. Results of Ok, NoAnswer and WriteFailed end in NoAnswer, which is 4.
        if (first == ExitCode::Ok) {
            first = c;
        }
    }
    r.setPrefix(QString());
    return toInt(first);
}

} // namespace

int runCli(const CliOptions& options, hidlink::HidBackend& backend, bool lateAnnouncements,
           CliIo io) {
    Reporter r(io.out, io.err);
    const Prepared p = prepareCommand(options, r, io.in);
    if (p.code != ExitCode::Ok) {
        return toInt(p.code);
    }
    return runPrepared(p, options, backend, lateAnnouncements, r);
}

int runCliMain(const QStringList& arguments, CliIo io) {
    Reporter r(io.out, io.err);
    const ParsedOptions parsed = parseCliOptions(arguments);
    // Looked at before the parse error, so a request for help is answered even if no usable
    // options came out. Help wins when both are asked for.
    if (parsed.help || parsed.version) {
        io.out << (parsed.help ? helpText()
                               : QStringLiteral("tarvik-cli %1\n")
                                     .arg(QLatin1String(version::kFull.data(),
                                                        qsizetype(version::kFull.size()))));
        io.out.flush();
        return toInt(ExitCode::Ok);
    }
    if (!parsed.options) {
        r.err(parsed.error);
        io.err << parsed.usage << '\n';
        io.err.flush();
        return toInt(ExitCode::Usage);
    }
    const CliOptions& o = *parsed.options;
    qCDebug(lcCli).noquote() << "command:" << o.words.join(u' ') << "timeout" << o.timeoutMs
                             << "ms";
    const Prepared p = prepareCommand(o, r, io.in);
    if (p.code != ExitCode::Ok) {
        return toInt(p.code);
    }
    // Owns the backend that the session refers to, so it must stay in scope until runPrepared
    // returns.
    startup::Backend backend(o.backend);
    if (backend.backend() == nullptr) {
        r.err(backend.error());
        return toInt(ExitCode::NoDisplay);
    }
    if (!backend.backend()->isAvailable()) {
        r.err(QStringLiteral("the system's HID devices cannot be reached (hidapi failed to "
                             "start)"));
        return toInt(ExitCode::NoDisplay);
    }
    return runPrepared(p, o, *backend.backend(), !o.backend.emulatorPath.isEmpty(), r);
}

} // namespace cli
