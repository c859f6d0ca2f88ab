// The configuration file: what `settings get` and `config get` write is read back into the very
// same block and device settings, and every bad file is refused with the field it concerns.
#include "keptconfig/config_file.h"
#include "protocol/save_form.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using protocol::RegisterRow;
using protocol::WorkModeSettings;

// Lets the data tables carry whole settings as a column; it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(protocol::WorkModeSettings)

namespace {

// The rows mix active and inactive ones with different type indices. The first is the one
// readableLayout() spells out: type index 4 is written as "REAL", with address 256 and decimal
// point 2.
WorkModeSettings master() {
    WorkModeSettings s;
    s.mode = 1;
    s.deviceAddress = 17;
    s.timeout = 5000;
    s.interval = 1000;
    s.changeScreen = 1000;
    s.rows[0] = RegisterRow{true, 256, 4, 2, 1, 1};
    s.rows[1] = RegisterRow{true, 0, 1, 0, 0, 0};
    s.rows[2] = RegisterRow{false, 0, 3, 5, 1, 1};
    s.rows[3] = RegisterRow{false, 0, 0, 0, 0, 1};
    return s;
}

// A Master block the lists cannot show: a type index 7, a decimal point 9, a blink byte 2 and
// an 0xFF left by a list without selection.
WorkModeSettings masterWithUnknownIndices() {
    WorkModeSettings s = master();
    s.rows[0].type = 7;
    s.rows[1].point = 9;
    s.rows[2].blink = 2;
    s.rows[3].shown = 255;
    s.rows[3].type = 255;
    return s;
}

// The values lie at the edge of what the save checks accept, for example an interval of 50 and a
// register address of 65535. The round trip has to leave them uncorrected and unmarked.
WorkModeSettings masterAtBounds() {
    WorkModeSettings s = master();
    s.deviceAddress = 247;
    s.timeout = 60000;
    s.interval = 50;
    s.changeScreen = 60000;
    s.rows[0].address = 65535;
    return s;
}

WorkModeSettings masterSlave() {
    WorkModeSettings s = master();
    s.mode = 2;
    // A master-slave file has neither the interval nor the shown flags. The reader has to fill
    // them in, and only 0 here and 1 in each row below give the same block again.
    s.interval = 0;
    s.deviceAddress = 1;
    s.timeout = 0;
    s.changeScreen = 1;
    for (RegisterRow& r : s.rows) {
        r.shown = 1;
    }
    return s;
}

WorkModeSettings slave() {
    WorkModeSettings s;
    s.mode = 0;
    s.deviceAddress = 1;
    s.timeout = 5000;
    return s;
}

// Gives the message only when the file is refused; a file that is read with notes counts as free
// of errors.
QString errorOf(const QByteArray& json) {
    const keptconfig::ParsedConfig p = keptconfig::parseConfigJson(json);
    return p.form ? QString() : p.error;
}

// A valid Master file with one part replaced (by textual substitution) for the error cases.
const QByteArray kMaster = R"({"mode":"master","address":1,"timeout":5000,"interval":1000,
 "change_time":1000,"registers":[
 {"active":true,"address":0,"type":"WORD","decimal_point":0,"blink":false,"shown":true},
 {"active":false,"address":0,"type":"WORD","decimal_point":0,"blink":false,"shown":true},
 {"active":false,"address":0,"type":"WORD","decimal_point":0,"blink":false,"shown":true},
 {"active":false,"address":0,"type":"WORD","decimal_point":0,"blink":false,"shown":true}]})";

// Replaces only the first match, so "address":1 means the device's address and "type":"WORD" the
// first register row. To reach a later row, the text has to include something that occurs only
// there. The assertion catches a text that is not in the file, which would otherwise test the
// wrong thing.
QByteArray masterWith(const char* from, const char* to) {
    QByteArray json = kMaster;
    const qsizetype at = json.indexOf(from);
    Q_ASSERT(at >= 0);
    return json.replace(at, qsizetype(qstrlen(from)), to);
}

} // namespace

class ConfigFileTest : public QObject {
    Q_OBJECT
private slots:
    void writtenSettingsReadBackToTheSameBlock_data();
    void writtenSettingsReadBackToTheSameBlock();
    void readableLayout();
    void deviceSettingsReadBack_data();
    void deviceSettingsReadBack();
    void unknownModeIsShownButNotWritten();
    void listValuesOutsideTheListsAreNoted();
    void badFilesNameTheField_data();
    void badFilesNameTheField();
    void everyEditHasItsJsonField_data();
    void everyEditHasItsJsonField();
};

void ConfigFileTest::writtenSettingsReadBackToTheSameBlock_data() {
    QTest::addColumn<WorkModeSettings>("settings");
    QTest::addColumn<bool>("compact");
    QTest::newRow("master") << master() << false;
    QTest::newRow("master, one line") << master() << true;
    QTest::newRow("master, unknown list indices") << masterWithUnknownIndices() << false;
    QTest::newRow("master, values at their bounds") << masterAtBounds() << false;
    QTest::newRow("master-slave") << masterSlave() << false;
    QTest::newRow("master-slave, one line") << masterSlave() << true;
    QTest::newRow("slave") << slave() << false;
}

// The display's block (with the answer's code 1) through JSON, the reader and the save
// button's checks gives the same bytes as the SaveSettings block: nothing is corrected.
void ConfigFileTest::writtenSettingsReadBackToTheSameBlock() {
    QFETCH(WorkModeSettings, settings);
    QFETCH(bool, compact);
    WorkModeSettings answered = settings;
    // Only the copy that is written gets the answer's code; the block at the end is compared with
    // the settings as they were, so the code must not find its way into it.
    answered.code = 1;
    const QByteArray json = keptconfig::configToJson(answered, {}, compact);
    // Qt's own parser confirms that the text is valid JSON, independent of the reader tested next.
    QVERIFY2(!QJsonDocument::fromJson(json).isNull(), json.constData());
    if (compact) {
        // The one line still ends with a newline, and that is the only one.
        QCOMPARE(json.count('\n'), 1);
    }
    const keptconfig::ParsedConfig parsed = keptconfig::parseConfigJson(json);
    QVERIFY2(parsed.form, qPrintable(parsed.error));
    protocol::WorkModeForm form = *parsed.form;
    const protocol::SaveOutcome outcome = protocol::checkAndBuild(form);
    // A mark would mean that a value was objected to. The block is checked before it is
    // dereferenced below.
    QVERIFY(outcome.marks.empty());
    QVERIFY(outcome.block);
    QCOMPARE(*outcome.block, protocol::encodeSettings(settings));
}

void ConfigFileTest::readableLayout() {
    const QByteArray json = keptconfig::configToJson(master());
    const QList<QByteArray> lines = json.split('\n');
    QCOMPARE(lines.value(1), QByteArray(R"(  "mode": "master",)"));
    QCOMPARE(lines.value(6), QByteArray(R"(  "registers": [)"));
    QCOMPARE(lines.value(7), QByteArray(R"(    {"active": true, "address": 256, "type": "REAL", )"
                                        R"("decimal_point": 2, "blink": true, "shown": true},)"));
    const QByteArray slaveJson = keptconfig::configToJson(slave(), {}, true);
    QCOMPARE(slaveJson, QByteArray(R"({"mode":"slave","address":1,"timeout":5000})"
                                   "\n"));
    // Fields the mode does not use are left out altogether, not written with a default, because
    // the reader refuses a key of another mode.
    const QByteArray msJson = keptconfig::configToJson(masterSlave());
    QVERIFY(!msJson.contains("interval"));
    QVERIFY(!msJson.contains("shown"));
}

void ConfigFileTest::deviceSettingsReadBack_data() {
    QTest::addColumn<WorkModeSettings>("settings");
    QTest::addColumn<int>("baudIndex"); // -1: not in the file
    QTest::addColumn<int>("contrast");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QByteArray>("tail"); // how the file ends
    // The table pairs list indices with rates: index 0 is written as 9600, 3 as 56000 and 5 as
    // 115200.
    QTest::newRow("slave, 9600, lowest contrast")
        << slave() << 0 << 2 << false
        << QByteArray("  \"timeout\": 5000,\n  \"baud_rate\": 9600,\n"
                      "  \"contrast\": 2\n}\n");
    QTest::newRow("master, 115200, highest contrast, one line")
        << master() << 5 << 100 << true
        << QByteArray("}],\"baud_rate\":115200,\"contrast\":100}\n");
    QTest::newRow("master-slave, baud rate only")
        << masterSlave() << 3 << -1 << false << QByteArray("  ],\n  \"baud_rate\": 56000\n}\n");
    QTest::newRow("slave, contrast only")
        << slave() << -1 << 55 << true << QByteArray("\"timeout\":5000,\"contrast\":55}\n");
    // Together with the rows for 0 and 5 above, these cover all six rates. They set no expected
    // ending, so what counts for them is that the index survives the round trip.
    for (int i = 1; i < 5; ++i) {
        QTest::addRow("every rate: index %d", i) << slave() << i << -1 << true << QByteArray();
    }
}

// The baud rate is written in bit/s and the contrast in percent, after the work-mode settings;
// read back, the file gives the same values and the same block.
void ConfigFileTest::deviceSettingsReadBack() {
    QFETCH(WorkModeSettings, settings);
    QFETCH(int, baudIndex);
    QFETCH(int, contrast);
    QFETCH(bool, compact);
    QFETCH(QByteArray, tail);
    keptconfig::DeviceSettings device;
    // The -1 of the table leaves the optional unset, and the key then does not appear in the file.
    if (baudIndex >= 0) {
        device.baudIndex = baudIndex;
    }
    if (contrast >= 0) {
        device.contrast = contrast;
    }
    const QByteArray json = keptconfig::configToJson(settings, device, compact);
    QVERIFY2(json.endsWith(tail), json.constData());
    const keptconfig::ParsedConfig parsed = keptconfig::parseConfigJson(json);
    QVERIFY2(parsed.form, qPrintable(parsed.error));
    // The optionals are compared as a whole, so a value left out of the file must come back as
    // unset and not as 0.
    QCOMPARE(parsed.device.baudIndex, device.baudIndex);
    QCOMPARE(parsed.device.contrast, device.contrast);
    protocol::WorkModeForm form = *parsed.form;
    const protocol::SaveOutcome outcome = protocol::checkAndBuild(form);
    QVERIFY(outcome.block);
    // The rate and the contrast are not part of the work-mode block, so it is the same with or
    // without them.
    QCOMPARE(*outcome.block, protocol::encodeSettings(settings));
    // Without the two values the file is exactly the settings file.
    QVERIFY(
        json.startsWith(keptconfig::configToJson(settings, {}, compact).chopped(compact ? 2 : 3)));
}

void ConfigFileTest::unknownModeIsShownButNotWritten() {
    WorkModeSettings s = master();
    // No mode has this number, so there is no name to write and the file shows the bare 5. Such a
    // file can be looked at, but reading it back is refused.
    s.mode = 5;
    const QByteArray json = keptconfig::configToJson(s);
    QVERIFY(json.contains(R"("mode": 5,)"));
    QVERIFY(json.contains(R"("interval": 1000)")); // every field of the block is shown
    QVERIFY(json.contains(R"("shown")"));
    QVERIFY(errorOf(json).startsWith(QStringLiteral("mode: 5 is not a work mode")));
}

void ConfigFileTest::listValuesOutsideTheListsAreNoted() {
    // The numbers take the place of the names and of true or false in the first row. The reader
    // accepts them there, which is what lets a block with unknown indices be written and read
    // back.
    const keptconfig::ParsedConfig p = keptconfig::parseConfigJson(
        masterWith(R"("type":"WORD","decimal_point":0,"blink":false,"shown":true},)",
                   R"("type":7,"decimal_point":6,"blink":2,"shown":1},)"));
    QVERIFY2(p.form, qPrintable(p.error));
    QCOMPARE(p.notes.size(), 3); // type 7, decimal point 6, blink 2; shown 1 is "true"
    QVERIFY(p.notes.at(0).startsWith(QStringLiteral("registers[0].type: 7 ")));
    // The form receives the index as it stands in the file; it is noted, but not corrected to one
    // the list has.
    QCOMPARE(p.form->master[0].type, 7);
    QCOMPARE(p.form->master[0].point, 6);
    QCOMPARE(p.form->master[0].blink, 2);
    QCOMPARE(p.form->master[0].disp, 1);
}

void ConfigFileTest::badFilesNameTheField_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // the start of the message
    QTest::newRow("not JSON") << QByteArray("{\"mode\":") << "settings file: not valid JSON";
    QTest::newRow("a list") << QByteArray("[]") << "settings file: must hold one JSON object";
    // One byte over the limit. The blanks are not valid JSON either, yet the message is about the
    // size, so that is checked first.
    QTest::newRow("too large") << QByteArray(keptconfig::kMaxConfigFileSize + 1, ' ')
                               << "settings file: larger than";
    QTest::newRow("no mode") << QByteArray(R"({"address":1})") << "mode: missing";
    QTest::newRow("mode in capitals")
        << masterWith(R"("master")", R"("Master")") << "mode: must be";
    QTest::newRow("mode as a number") << masterWith(R"("master")", "1") << "mode: 1 is not";
    QTest::newRow("unknown key") << masterWith(R"("timeout")", R"("timeout_ms")")
                                 << "timeout_ms: unknown key";
    QTest::newRow("key of another mode")
        << masterWith(R"("master")", R"("master-slave")") << "interval: not used in master-slave";
    // With the mode changed, interval, change_time and registers are all out of place. The message
    // names change_time although interval stands earlier in the file, so the row depends on the
    // order in which the reader checks keys.
    QTest::newRow("slave with registers")
        << masterWith(R"("master")", R"("slave")") << "change_time: not used in slave mode";
    QTest::newRow("missing field") << masterWith(R"("address":1,)", "") << "address: missing";
    QTest::newRow("number as text") << masterWith(R"("address":1)", R"("address":"1")")
                                    << "address: must be a whole number, not a string";
    QTest::newRow("fraction") << masterWith(R"("timeout":5000)", R"("timeout":50.5)")
                              << "timeout: must be a whole number, not 50.5";
    // A whole number, but too large for 32 bits; the message has to show it in full and not cut
    // down or in exponent form.
    QTest::newRow("beyond 32 bits") << masterWith(R"("interval":1000)", R"("interval":1e12)")
                                    << "interval: 1000000000000 is far outside";
    // The text taken out is the whole first row with its comma, so three rows remain and the file
    // is still valid JSON.
    QTest::newRow("three rows") << masterWith(R"({"active":true,"address":0,"type":"WORD",)"
                                              R"("decimal_point":0,"blink":false,"shown":true},)",
                                              "")
                                << "registers: must be a list of 4";
    QTest::newRow("row not an object")
        << masterWith(R"({"active":true,"address":0,"type":"WORD","decimal_point":0,)"
                      R"("blink":false,"shown":true})",
                      "7")
        << "registers[0]: must be an object";
    QTest::newRow("active as a number") << masterWith(R"("active":true)", R"("active":1)")
                                        << "registers[0].active: must be true or false";
    QTest::newRow("type name in lower case")
        << masterWith(R"("type":"WORD")", R"("type":"word")")
        << "registers[0].type: \"word\" is not a register type";
    // 256 is the first value that does not fit into a byte. An index up to 255 is read, as the
    // 0xFF rows of the round trip show.
    QTest::newRow("list index above a byte")
        << masterWith(R"("decimal_point":0)", R"("decimal_point":256)")
        << "registers[0].decimal_point: 256 is outside 0..255";
    QTest::newRow("negative list index") << masterWith(R"("blink":false)", R"("blink":-1)")
                                         << "registers[0].blink: -1 is outside 0..255";
    // The interval has to go as well, because a master-slave file that still has it is refused for
    // that key and the rows would not be reached.
    QTest::newRow("row key of another mode")
        << masterWith(R"("master")", R"("master-slave")").replace(R"("interval":1000,)", "")
        << "registers[0].shown: not used in master-slave mode";
    // The closing brackets are part of the text searched for, so it matches the last row only and
    // the message must name index 3.
    QTest::newRow("unknown row key")
        << masterWith(R"("blink":false,"shown":true}]})", R"("blink":false,"shown":true,"x":0}]})")
        << "registers[3].x: unknown key";
    // The device settings group: rates in bit/s only, the contrast within the track bar's range.
    QTest::newRow("baud rate not in the list")
        << masterWith(R"("timeout")", R"("baud_rate":14400,"timeout")")
        << "baud_rate: 14400 is not one of 9600, 19200, 38400, 56000, 57600, 115200";
    // 5 is the list index of 115200, but the file holds rates in bit/s, so an index is refused and
    // not converted.
    QTest::newRow("baud rate as a list index")
        << masterWith(R"("timeout")", R"("baud_rate":5,"timeout")") << "baud_rate: 5 is not one of";
    QTest::newRow("baud rate as text")
        << masterWith(R"("timeout")", R"("baud_rate":"9600","timeout")")
        << "baud_rate: must be a whole number, not a string";
    QTest::newRow("baud rate a fraction")
        << masterWith(R"("timeout")", R"("baud_rate":9600.5,"timeout")")
        << "baud_rate: must be a whole number, not 9600.5";
    QTest::newRow("contrast below 2") << masterWith(R"("timeout")", R"("contrast":1,"timeout")")
                                      << "contrast: 1 is outside 2..100";
    QTest::newRow("contrast above 100") << masterWith(R"("timeout")", R"("contrast":101,"timeout")")
                                        << "contrast: 101 is outside 2..100";
    QTest::newRow("contrast negative") << masterWith(R"("timeout")", R"("contrast":-55,"timeout")")
                                       << "contrast: -55 is outside 2..100";
    QTest::newRow("contrast null") << masterWith(R"("timeout")", R"("contrast":null,"timeout")")
                                   << "contrast: must be a whole number, not null";
    QTest::newRow("contrast beyond 32 bits")
        << masterWith(R"("timeout")", R"("contrast":1e12,"timeout")")
        << "contrast: 1000000000000 is far outside";
    QTest::newRow("device settings in an object")
        << masterWith(R"("timeout")", R"("device":{"contrast":50},"timeout")")
        << "device: unknown key";
    QTest::newRow("a good contrast does not hide a bad row")
        << masterWith(R"("active":true)", R"("active":"yes")")
               .replace(R"("timeout")", R"("contrast":50,"timeout")")
        << "registers[0].active: must be true or false";
}

void ConfigFileTest::badFilesNameTheField() {
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const keptconfig::ParsedConfig p = keptconfig::parseConfigJson(json);
    // The reader gives no form at all for a bad file, so nothing half read can be used by mistake.
    QVERIFY(!p.form);
    // Only the beginning is compared, so a row fixes the field and the reason while the rest of
    // the wording may change.
    QVERIFY2(p.error.startsWith(error), qPrintable(p.error));
}

void ConfigFileTest::everyEditHasItsJsonField_data() {
    QTest::addColumn<int>("field");
    // The rows come from the table of edits itself, so an edit added there is tested without a
    // change here.
    for (const protocol::EditFieldInfo& info : protocol::kEditFields) {
        QTest::newRow(info.name.data()) << int(info.field);
    }
}

// A value put at the place jsonFieldName names in a file of the edit's mode is read into that
// edit of the form and into no other.
void ConfigFileTest::everyEditHasItsJsonField() {
    QFETCH(int, field);
    const auto f = protocol::EditField(field);
    const protocol::WorkMode mode = protocol::editFieldInfo(f).mode;
    // The file has to be of the edit's own mode, since the reader refuses keys that another mode
    // uses.
    const WorkModeSettings start = mode == protocol::WorkMode::Slave    ? slave()
                                   : mode == protocol::WorkMode::Master ? master()
                                                                        : masterSlave();
    QJsonObject top = QJsonDocument::fromJson(keptconfig::configToJson(start)).object();
    const QString name = keptconfig::jsonFieldName(f);
    // Splits a name such as "registers[2].address" into the row 2 and the key "address". A name
    // that does not match is taken as a key at the top level.
    const QRegularExpression inRow(QStringLiteral("^registers\\[(\\d)\\]\\.(\\w+)$"));
    if (const QRegularExpressionMatch m = inRow.match(name); m.hasMatch()) {
        QJsonArray rows = top.value(QStringLiteral("registers")).toArray();
        QJsonObject row = rows.at(m.captured(1).toInt()).toObject();
        // The key has to be there already: insert() would add a missing one, and a wrong name
        // would then look like a reader's error.
        QVERIFY2(row.contains(m.captured(2)), qPrintable(name));
        // 4711 occurs in none of the three start files, so wherever it turns up in the form, it
        // came from here.
        row.insert(m.captured(2), 4711);
        // Qt's JSON values are copies, so the changed row goes back into the list and the list
        // back into the object; without both steps the file would stay unchanged.
        rows.replace(m.captured(1).toInt(), row);
        top.insert(QStringLiteral("registers"), rows);
    } else {
        QVERIFY2(top.contains(name), qPrintable(name));
        top.insert(name, 4711);
    }
    const keptconfig::ParsedConfig parsed =
        keptconfig::parseConfigJson(QJsonDocument(top).toJson());
    // 4711 is above the highest device address, yet the file has to be read: the reader takes such
    // numbers over, and limits are left to the checks made on saving.
    QVERIFY2(parsed.form, qPrintable(parsed.error));
    for (const protocol::EditFieldInfo& info : protocol::kEditFields) {
        // Compares two truth values for each edit, so it fails both when the right edit lacks the
        // number and when another one, of any mode, has it.
        QCOMPARE((*parsed.form)[info.field] == "4711", info.field == f);
    }
}

QTEST_GUILESS_MAIN(ConfigFileTest)
#include "test_config_file.moc"
