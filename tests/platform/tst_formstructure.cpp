/*
 * Feeds small JSON texts and CBOR trees to functions that need no form, and compares their answers
 * with tables. A path is a list of steps from the root, where text picks a key of an object and a
 * number picks an item of a list. Both structure checks return a DescriptionStructure, which
 * describe turns into one line, so their tables state faults alike. Offsets count bytes from 0,
 * while lines and columns count from 1.
 */
#include "forms/FormPlace.h"
#include "forms/FormStructure.h"

#include <QCborMap>
#include <QCborStreamWriter>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

// The parts of reading a description that look at its shape alone: the
// scan of a JSON text for repeated keys and depth, the same checks over a
// CBOR tree, the places of values in a text, and the names the reader gives
// the places of a description.
class tst_FormStructure : public QObject {
    Q_OBJECT
private slots:
    void scanFindsRepeatedKeysAndDepth_data();
    void scanFindsRepeatedKeysAndDepth();
    void cborTreeIsChecked_data();
    void cborTreeIsChecked();
    void valuesAreLocated_data();
    void valuesAreLocated();
    void positionsCountLinesAndCharacters_data();
    void positionsCountLinesAndCharacters();
    void placesAreNamed_data();
    void placesAreNamed();
};

namespace {

// A fault as the tables write it: "duplicate <path> <key> @<offset>",
// "too deep @<offset>", "key not text" or "none".
QString describe(const DescriptionStructure& found)
{
    // A repeated key is reported ahead of excess depth, and depth ahead of a key that is not text,
    // so a row shows one fault. A negative tooDeepAt means that the limit was kept.
    if (found.duplicate) {
        QStringList steps;
        for (const QVariant& step : found.duplicate->path)
            steps.append(step.toString());
        return u"duplicate /%1 %2 @%3"_s.arg(steps.join(u'/'), found.duplicate->key).arg(found.duplicate->offset);
    }
    if (found.tooDeepAt >= 0)
        return u"too deep @%1"_s.arg(found.tooDeepAt);
    if (found.keyNotText)
        return u"key not text"_s;
    return u"none"_s;
}

QByteArray nestedLists(int depth)
{
    // The object is the first level and each opening bracket one more, so a depth of 5 gives {"a":
    // [[[[]]]]}.
    return "{\"a\": " + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

} // namespace

void tst_FormStructure::scanFindsRepeatedKeysAndDepth_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<QString>("found");

    QTest::newRow("no fault") << QByteArray(R"({"a": 1, "b": {"a": 2}, "c": [{"a": 3}, {"a": 4}]})") << 64 << u"none"_s;
    // The offset is that of the opening quote of the second occurrence, here byte 17.
    QTest::newRow("key of the root twice") << QByteArray(R"({"a": 1, "b": 2, "a": 3})") << 64 << u"duplicate / a @17"_s;
    QTest::newRow("key of an object in a list twice")
        << QByteArray(R"({"c": [{"a": 1}, {"b": 1, "b": 2}]})") << 64 << u"duplicate /c/1 b @26"_s;
    QTest::newRow("once escaped") << QByteArray(R"({"ab": 1, "a\u0062": 2})") << 64 << u"duplicate / ab @10"_s;
    // These strings hold brackets, escaped quotes and a backslash just before the closing quote.
    // Taken for structure, they would throw off the depth or the end of a string, and the repeated
    // key behind them would be missed or misplaced.
    const QByteArray tricky = R"({"s": ["{\"a\": [", "]}\\", "\\\""], "a": 1, "a": 2})";
    QTest::newRow("after strings holding brackets, quotes and backslashes")
        << tricky << 64 << u"duplicate / a @%1"_s.arg(tricky.lastIndexOf("\"a\""));
    QByteArray many = "{";
    // Each entry ends in a comma and a space, so many.size() is the offset at which the repeated
    // key is appended.
    for (int i = 1; i <= 30; ++i)
        many += "\"K" + QByteArray::number(i) + "\": 0, ";
    QTest::newRow("key 3 of 30 twice") << many + "\"K3\": 0}" << 64 << u"duplicate / K3 @%1"_s.arg(many.size());
    QTest::newRow("key 25 of 30 twice") << many + "\"K25\": 0}" << 64 << u"duplicate / K25 @%1"_s.arg(many.size());
    QTest::newRow("as deep as allowed") << nestedLists(5) << 5 << u"none"_s;
    // Six characters come before the first bracket, at offsets 0 to 5. The sixth level is the
    // fifth bracket, at 6 + 4 = 10.
    QTest::newRow("one level deeper") << nestedLists(6) << 5 << u"too deep @10"_s;
}

void tst_FormStructure::scanFindsRepeatedKeysAndDepth()
{
    QFETCH(QByteArray, json);
    QFETCH(int, maxDepth);
    QFETCH(QString, found);
    // Qt's parser has to accept the text first, repeated keys included, so that a reported fault
    // comes from the scan's own rules and not from broken JSON.
    QVERIFY(!QJsonDocument::fromJson(json).isNull());
    QCOMPARE(describe(ScanJsonStructure(json, maxDepth)), found);
}

void tst_FormStructure::cborTreeIsChecked_data()
{
    QTest::addColumn<QByteArray>("cbor");
    QTest::addColumn<QString>("found");

    // Written item by item, since a QCborMap keeps one of two equal keys.
    const auto map = [](const std::function<void(QCborStreamWriter&)>& items, qsizetype count) {
        QByteArray bytes;
        QCborStreamWriter writer(&bytes);
        // The count is of pairs, while items writes keys and values in turn, so it has to be half
        // the number of items written directly into this map.
        writer.startMap(quint64(count));
        items(writer);
        writer.endMap();
        return bytes;
    };
    QTest::newRow("no fault") << QCborValue(QCborMap{{u"a"_s, 1}, {u"b"_s, QCborMap{{u"a"_s, 2}}}}).toCbor()
                              << u"none"_s;
    QTest::newRow("key twice") << map(
        [](QCborStreamWriter& w) {
            w.append(u"a"_s);
            w.append(1);
            w.append(u"a"_s);
            w.append(2);
        },
        2) << u"duplicate / a @-1"_s;
    // Item 0 of the list is a number and item 1 the map with the repeated key, which gives the
    // path /c/1. A tree has no text behind it, so the offset is -1.
    QTest::newRow("key twice in a list in a map") << map(
        [](QCborStreamWriter& w) {
            w.append(u"c"_s);
            w.startArray(2);
            w.append(0);
            w.startMap(2);
            w.append(u"b"_s);
            w.append(1);
            w.append(u"b"_s);
            w.append(2);
            w.endMap();
            w.endArray();
        },
        1) << u"duplicate /c/1 b @-1"_s;
    QTest::newRow("integer key") << map(
        [](QCborStreamWriter& w) {
            w.append(1);
            w.append(1);
        },
        1) << u"key not text"_s;
    QTest::newRow("byte string key") << map(
        [](QCborStreamWriter& w) {
            w.appendByteString("a", 1);
            w.append(1);
        },
        1) << u"key not text"_s;
    // One list wrapped four times makes five levels, and the map around them a sixth, against the
    // limit of 5 that the test passes.
    QCborValue deep = QCborArray();
    for (int i = 0; i < 4; ++i)
        deep = QCborArray{deep};
    QTest::newRow("as deep as allowed") << QCborValue(QCborMap{{u"a"_s, QCborArray{1}}}).toCbor() << u"none"_s;
    QTest::newRow("deeper than allowed") << QCborValue(QCborMap{{u"a"_s, deep}}).toCbor() << u"too deep @0"_s;
}

void tst_FormStructure::cborTreeIsChecked()
{
    QFETCH(QByteArray, cbor);
    QFETCH(QString, found);
    QCOMPARE(describe(CheckCborStructure(QCborValue::fromCbor(cbor), 5)), found);
}

// A path to a key lands on the key's opening quote, not on its value; a path to a list item lands
// on the item. Where a step leads nowhere, the nearest enclosing place that exists is given.
void tst_FormStructure::valuesAreLocated_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariantList>("path");
    // The text from where the value is found, or from the nearest enclosing one.
    QTest::addColumn<QByteArray>("at");

    const QByteArray form = R"({"class": "T", "children": [{"name": "A", "properties": {"Left": 1}},
 {"name": "B", "properties": {"Font": {"Name": "x", "Height": 1}, "Picture": ["QUJD", "QUJD"]}}]})";
    QTest::newRow("the root") << form << QVariantList() << form;
    QTest::newRow("a key of the root") << form << QVariantList{u"class"_s} << QByteArray(R"("class": "T")");
    QTest::newRow("a component") << form << QVariantList{u"children"_s, 1} << QByteArray(R"({"name": "B")");
    QTest::newRow("a setting") << form << QVariantList{u"children"_s, 0, u"properties"_s, u"Left"_s}
                               << QByteArray(R"("Left": 1})");
    QTest::newRow("a nested setting") << form << QVariantList{u"children"_s, 1, u"properties"_s, u"Font"_s, u"Height"_s}
                                      << QByteArray(R"("Height": 1})");
    // Both items are equal, so the closing bracket in the expected text is what tells the second
    // from the first.
    QTest::newRow("a line of a list") << form << QVariantList{u"children"_s, 1, u"properties"_s, u"Picture"_s, 1}
                                      << QByteArray(R"("QUJD"]}})");
    QTest::newRow("a key that is not there, at its object")
        << form << QVariantList{u"children"_s, 0, u"properties"_s, u"Top"_s} << QByteArray(R"("properties": {"Left")");
    QTest::newRow("a component past the last, at the list")
        << form << QVariantList{u"children"_s, 2} << QByteArray(R"("children": [)");
    QTest::newRow("the same key elsewhere is passed over")
        << form << QVariantList{u"children"_s, 1, u"name"_s} << QByteArray(R"("name": "B")");
}

void tst_FormStructure::valuesAreLocated()
{
    QFETCH(QByteArray, json);
    QFETCH(QVariantList, path);
    QFETCH(QByteArray, at);
    QCOMPARE(json.mid(LocateInJson(json, path), at.size()), at);
}

void tst_FormStructure::positionsCountLinesAndCharacters_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    // QtTest insists on the declared type of a column, so plain integer literals are wrapped in
    // qsizetype.
    QTest::newRow("the start") << QByteArray("{}") << qsizetype(0) << 1 << 1;
    QTest::newRow("within the first line") << QByteArray("{ \"a\": 1 }") << qsizetype(2) << 1 << 3;
    QTest::newRow("the start of a line") << QByteArray("{\n\"a\": 1\n}") << qsizetype(2) << 2 << 1;
    QTest::newRow("after indentation") << QByteArray("{\n    \"a\": 1\n}") << qsizetype(6) << 2 << 5;
    const QByteArray cyrillic = u"{\"Caption\": \"Файл\", \"x\": 1}"_s.toUtf8();
    // Columns count characters: 20 come before the quote, which gives column 21. The byte offset
    // is 24, since each of the four Cyrillic letters takes two bytes in UTF-8.
    QTest::newRow("after Cyrillic letters") << cyrillic << cyrillic.indexOf("\"x\"") << 1 << 21;
    QTest::newRow("past the end") << QByteArray("{\n}") << qsizetype(10) << 2 << 2;
}

void tst_FormStructure::positionsCountLinesAndCharacters()
{
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, offset);
    QFETCH(int, line);
    QFETCH(int, column);
    const TextPosition position = PositionInText(text, offset);
    QCOMPARE(position.line, line);
    QCOMPARE(position.column, column);
}

// The path leads to the object that holds the key. Below properties the key is a setting and joins
// the name; a component's own keys, such as name or class, give the component's name alone.
void tst_FormStructure::placesAreNamed_data()
{
    QTest::addColumn<QVariantList>("path");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("setting");

    QTest::newRow("a key of the form") << QVariantList() << u"name"_s << u"Form1"_s << false;
    QTest::newRow("a setting of the form")
        << QVariantList{u"properties"_s} << u"Caption"_s << u"Form1.Caption"_s << true;
    QTest::newRow("a key of a component") << QVariantList{u"children"_s, 0} << u"class"_s << u"Memo1"_s << false;
    QTest::newRow("a nested setting") << QVariantList{u"children"_s, 0, u"properties"_s, u"Font"_s} << u"Name"_s
                                      << u"Memo1.Font.Name"_s << true;
    // A component with a name goes by it alone, Memo1 and not Form1.Memo1. One without a name adds
    // its class to its parent's name, and this repeats down the tree, as in Form1.TPanel.TLabel.
    QTest::newRow("a component without a name, by its class")
        << QVariantList{u"children"_s, 1, u"properties"_s} << u"Left"_s << u"Form1.TPanel.Left"_s << true;
    QTest::newRow("a child of a component without a name")
        << QVariantList{u"children"_s, 1, u"children"_s, 0} << u"name"_s << u"Form1.TPanel.TLabel"_s << false;
}

void tst_FormStructure::placesAreNamed()
{
    QFETCH(QVariantList, path);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(bool, setting);
    const QJsonDocument form = QJsonDocument::fromJson(R"({"class": "TForm1", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1", "properties": {"Font": {"Name": "x"}}},
        {"class": "TPanel", "properties": {"Left": 1}, "children": [{"class": "TLabel"}]}]})");
    const DescriptionPlace place = DescribePlace(QCborValue::fromJsonValue(form.object()), path, key);
    QCOMPARE(place.name, name);
    QCOMPARE(place.setting, setting);
}

QTEST_MAIN(tst_FormStructure)
#include "tst_formstructure.moc"
