/*
 * Feeds JSON descriptions of forms to the form compiler and reader, and checks the values that
 * arrive, the errors raised and the places those errors point to. A description goes either
 * straight through ReadForm, or through CompileForm into CBOR and from there through
 * ReadCompiledForm. An EDescriptionError carries a byte offset into the JSON, which
 * CompilerMessage turns into a line and column. The small component and form classes exist so that
 * the tests can reach a byte array property and a form that fails on loading.
 */
#include "TestForms.h"
#include "forms/FormCompiler.h"
#include "forms/FormReader.h"
#include "forms/FormStructure.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

// A component of the tests' own that holds a block of bytes.
class TBlob : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
public:
    // Q_INVOKABLE puts the constructor into the meta-object, which is all that the registration in
    // initTestCase hands over.
    Q_INVOKABLE explicit TBlob(TComponent* AOwner)
        : TComponent(AOwner)
    {
    }
    QByteArray Data() const { return m_data; }
    void SetData(const QByteArray& value) { m_data = value; }

private:
    QByteArray m_data;
};

class TBlobForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TBlob* Blob1 MEMBER Blob1)
public:
    using TForm::TForm;
    // Exposed as a property of the same name, so that reading a form can set it to the component
    // called Blob1.
    TBlob* Blob1 = nullptr;
};

// A form holding Blob1 with `data` as its Data.
QByteArray describeBlob(const QString& data)
{
    // `data` goes in as raw JSON, so the caller supplies the quotes or brackets: "QUJD" with its
    // quotes, a list, or a bare 4.
    return uR"({"class": "TBlobForm", "name": "Form1", "children": [
        {"class": "TBlob", "name": "Blob1", "properties": {"Data": %1}}]})"_s.arg(data)
        .toUtf8();
}

QString blobError(const QString& data)
{
    TBlobForm form(nullptr);
    try {
        ReadForm(&form, describeBlob(data));
    } catch (const EReadError& error) {
        return error.Message();
    }
    // Returned in place of a message, so that a read that wrongly succeeds shows up as a plain
    // difference in the comparison.
    return u"(read without error)"_s;
}

// Refuses, once read, a caption that does not fit its text height.
class TCheckingForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TMemo* Memo1 MEMBER Memo1)
public:
    using TForm::TForm;
    TMemo* Memo1 = nullptr;

    void Loaded() override
    {
        TForm::Loaded();
        // The size counts UTF-16 units, not UTF-8 bytes: "Проба" is 5 and passes a TextHeight of
        // 13, while "Long enough" is 11 and is refused at 3.
        if (Caption().size() > TextHeight())
            throw EInvalidOperation(u"Caption is longer than TextHeight"_s);
    }
};

// What the compiler finds in a description's text, and where the errors of
// a description lie in it, wherever they are found.
class tst_FormCompiler : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsBytes_data();
    void readsBytes();
    void refusesBrokenBytes_data();
    void refusesBrokenBytes();
    void refusesWhatTheTextShows_data();
    void refusesWhatTheTextShows();
    void limitsAreHeld_data();
    void limitsAreHeld();
    void reportsAsACompilerDoes_data();
    void reportsAsACompilerDoes();
    void namesTheClassesItUses();
};

void tst_FormCompiler::initTestCase()
{
    // Qt Test runs this before the other tests, so the descriptions in them can name TBlob as a
    // class.
    RegisterComponentClass(&TBlob::staticMetaObject);
}

// Bytes that fill two lines of 76 characters and part of a third.
static QByteArray sampleBytes()
{
    QByteArray bytes;
    // 37 is odd, so the 130 values are all different: 0, 37, 74 and so on, with 7 * 37 = 259
    // wrapping to 3. In base64 they take 176 characters, which is 76 + 76 + 24, the last two being
    // padding.
    for (int i = 0; i < 130; ++i)
        bytes.append(char(i * 37 % 256));
    return bytes;
}

// The sample's base64 as a JSON list of strings, cut every `lineLength`.
static QString base64Lines(const QByteArray& base64, qsizetype lineLength)
{
    QStringList lines;
    // mid() stops at the end of the text, so the last line may be shorter. Cut at 76 the sample
    // gives a valid list; cut at 80 or 72 it gives the broken ones.
    for (qsizetype at = 0; at < base64.size(); at += lineLength)
        lines.append(u'"' + QString::fromLatin1(base64.mid(at, lineLength)) + u'"');
    return u'[' + lines.join(u", "_s) + u']';
}

void tst_FormCompiler::readsBytes_data()
{
    const QByteArray base64 = sampleBytes().toBase64();
    QTest::addColumn<QString>("data");
    QTest::addColumn<QByteArray>("bytes");

    // All 176 characters stand in one string: the limit of 76 holds for the lines of a list, not
    // for a lone string.
    QTest::newRow("one string") << u'"' + QString::fromLatin1(base64) + u'"' << sampleBytes();
    QTest::newRow("lines of 76") << base64Lines(base64, 76) << sampleBytes();
    QTest::newRow("one short line") << u"[\"QUJD\"]"_s << QByteArray("ABC");
    // 57 bytes make exactly 76 characters, so the last line is also a full one and no empty line
    // follows it.
    QTest::newRow("exactly one full line")
        << base64Lines(sampleBytes().left(57).toBase64(), 76) << sampleBytes().left(57);
    QTest::newRow("no lines") << u"[]"_s << QByteArray();
    QByteArray everyByte(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        everyByte[i] = char(i);
    QTest::newRow("every byte value") << base64Lines(everyByte.toBase64(), 76) << everyByte;
    QTest::newRow("one of padding") << u"[\"QUI=\"]"_s << QByteArray("AB");
    QTest::newRow("two of padding") << u"[\"QUJDQQ==\"]"_s << QByteArray("ABCA");
    // Padding may be left out altogether: the 7 characters give 3 bytes from QUJD and 2 from QUI.
    QTest::newRow("unpadded end") << u"\"QUJDQUI\""_s << QByteArray("ABCAB");
}

void tst_FormCompiler::readsBytes()
{
    QFETCH(QString, data);
    QFETCH(QByteArray, bytes);
    TBlobForm form(nullptr);
    ReadForm(&form, describeBlob(data));
    QCOMPARE(form.Blob1->Data(), bytes);
    // What the program carries is the bytes themselves.
    const QCborValue compiled = QCborValue::fromCbor(CompileForm(describeBlob(data), &TBlobForm::staticMetaObject));
    // A QCborValue made from a QByteArray is a byte string, so base64 text left in the compiled
    // form would not compare equal.
    QCOMPARE(compiled[u"children"_s][0][u"properties"_s][u"Data"_s], QCborValue(bytes));
}

void tst_FormCompiler::refusesBrokenBytes_data()
{
    const QByteArray base64 = sampleBytes().toBase64();
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("error");

    QTest::newRow("line too long") << base64Lines(
        base64, 80) << u"Error reading Blob1.Data: line 1 of the base64 data holds 80 characters, not 76"_s;
    // 72 characters are valid base64 by themselves; the line is refused because every line but the
    // last must hold exactly 76.
    QTest::newRow("inner line short") << base64Lines(
        base64, 72) << u"Error reading Blob1.Data: line 1 of the base64 data holds 72 characters, not 76"_s;
    // The only line is also the last, so the message gives the range 1 to 76 instead of the exact
    // length.
    QTest::newRow("last line too long") << u"[\"%1\"]"_s.arg(QString::fromLatin1(
        base64.left(80))) << u"Error reading Blob1.Data: line 1 of the base64 data holds 80 characters, not 1 to 76"_s;
    QTest::newRow("empty last line") << u"[\"%1\", \"\"]"_s.arg(QString::fromLatin1(
        base64.left(76))) << u"Error reading Blob1.Data: line 2 of the base64 data holds 0 characters, not 1 to 76"_s;
    QTest::newRow("a number among the lines")
        << u"[4, \"QUJD\"]"_s << u"Error reading Blob1.Data: the value is not base64 data"_s;
    QTest::newRow("a number") << u"4"_s << u"Error reading Blob1.Data: the value is not base64 data"_s;
    QTest::newRow("character outside base64")
        << u"[\"QU*D\"]"_s << u"Error reading Blob1.Data: the value is not base64 data"_s;
    // The JSON escape becomes a real line break in the string, and whitespace is not skipped in
    // base64 data.
    QTest::newRow("line break inside a line")
        << u"\"QUJD\\nQUJD\""_s << u"Error reading Blob1.Data: the value is not base64 data"_s;
    QTest::newRow("padding before the end")
        << u"[\"QUI=QUJD\"]"_s << u"Error reading Blob1.Data: the value is not base64 data"_s;
    QTest::newRow("Cyrillic") << u"[\"QUЖD\"]"_s << u"Error reading Blob1.Data: the value is not base64 data"_s;
    QTest::newRow("Latin-1 letter") << u"[\"QUéD\"]"_s << u"Error reading Blob1.Data: the value is not base64 data"_s;
    // Text that has padding must be padded fully. QQ= has 3 characters and is refused, although
    // the same data with no padding at all would follow the rule of the unpadded row above.
    QTest::newRow("padding in text of a length not a multiple of 4")
        << u"[\"QQ=\"]"_s << u"Error reading Blob1.Data: the value is not base64 data"_s;
    // The length of 8 is right, but a single character left over holds only 6 bits, too few for a
    // byte.
    QTest::newRow("three of padding") << u"[\"QUJDQ===\"]"_s
                                      << u"Error reading Blob1.Data: the value is not base64 data"_s;
    // 75 characters and the padding make a line of the right length, so this is refused for the
    // place of the padding alone.
    QTest::newRow("padding at the end of an inner line") << u"[\"%1=\", \"QUJD\"]"_s.arg(
        QString::fromLatin1(base64.left(75))) << u"Error reading Blob1.Data: the value is not base64 data"_s;
    QTest::newRow("wrong line after a wrong character")
        << u"[\"*%1\", \"%2\"]"_s.arg(QString::fromLatin1(base64.left(75)), QString::fromLatin1(base64.left(80)))
        << u"Error reading Blob1.Data: line 2 of the base64 data holds 80 characters, not 1 to 76"_s;
}

void tst_FormCompiler::refusesBrokenBytes()
{
    QFETCH(QString, data);
    QFETCH(QString, error);
    QCOMPARE(blobError(data), error);
}

void tst_FormCompiler::refusesWhatTheTextShows_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("error");

    QTest::newRow("setting given twice") << describe(u"\"Left\": 8, \"Top\": 1, \"Left\": 9"_s)
                                         << u"Error reading Memo1.Left: the setting is given twice"_s;
    QTest::newRow("setting given twice, once escaped")
        << describe(QString(), u"\"Caption\": \"a\", \"Capti\\u006Fn\": \"b\""_s)
        << u"Error reading Form1.Caption: the setting is given twice"_s;
    QTest::newRow("nested setting given twice")
        << describe(u"\"Font\": {\"Name\": \"Arial\", \"Height\": -11, \"Name\": \"Tahoma\"}"_s)
        << u"Error reading Memo1.Font.Name: the setting is given twice"_s;
    // The strings hold braces, brackets, escaped quotes and even a "Left" of their own, none of
    // which may count as structure or as a key.
    QTest::newRow("setting given twice after strings holding brackets and quotes")
        << describe(u"\"Lines\": {\"Strings\": [\"{\\\"Left\\\": [\", \"]}\"]}, \"Left\": 1, \"Left\": 2"_s)
        << u"Error reading Memo1.Left: the setting is given twice"_s;
    QStringList manySettings;
    for (int i = 1; i <= 30; ++i)
        manySettings.append(u"\"K%1\": %1"_s.arg(i));
    // Repeats an early key and a late one, in an object of many keys. The K settings are made up,
    // yet the repeat is what gets reported.
    for (const int repeated : {3, 25}) {
        QTest::addRow("setting %d of 30 given twice", repeated)
            << describe(manySettings.join(u", "_s) + u", \"K%1\": 0"_s.arg(repeated))
            << u"Error reading Memo1.K%1: the setting is given twice"_s.arg(repeated);
    }
    // The component is named in the error by the later of its two names, Memo2.
    QTest::newRow("key of a component given twice") << uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1", "properties": {}, "name": "Memo2"}]})"_s.toUtf8()
                                                    << u"Error reading Memo2: the key \"name\" is given twice"_s;
    // The text is 10 bytes long, so offset 10 is its very end, which the test relies on.
    QTest::newRow("not JSON") << u"{\"class\": "_s.toUtf8()
                              << u"Error reading the description of TTestForm: unterminated object at offset 10"_s;
}

void tst_FormCompiler::refusesWhatTheTextShows()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, error);
    QCOMPARE(readError(description), error);
    // The compiler points at the second of the keys, or where the text
    // stops being JSON.
    const qsizetype offset = [&]() -> qsizetype {
        try {
            CompileForm(description, &TTestForm::staticMetaObject);
        } catch (const EDescriptionError& refusal) {
            return refusal.Offset();
        }
        // No refusal gives -1, which is no place in the text.
        return -1;
    }();
    if (error.endsWith(u"given twice"_s)) {
        // Takes the key from the message: the quoted word in `the key "name"`, otherwise what
        // stands between the last dot and the colon, so Memo1.Font.Name gives Name.
        const QString key
            = error.contains(u"key \""_s) ? error.section(u'"', 1, 1) : error.section(u'.', -1).section(u':', 0, 0);
        const QByteArray literal = description.mid(offset, description.indexOf(':', offset) - offset);
        QCOMPARE(QJsonDocument::fromJson('[' + literal + ']').array().at(0).toString(), key);
    } else {
        QCOMPARE(offset, description.size());
    }
}

// A form whose list of children holds lists nested `depth` levels deep in
// all, the form's own object and its list of children included.
static QByteArray nestedDescription(int depth)
{
    // The form's object and its list of children are two of the levels, so `depth` must be at
    // least 2.
    const int lists = depth - 2;
    return R"({"class": "TTestForm", "name": "Form1", "children": [)" + QByteArray(lists, '[') + QByteArray(lists, ']')
        + "]}";
}

void tst_FormCompiler::limitsAreHeld_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("error");

    const QString tooDeep
        = u"Error reading the description of TTestForm: it nests objects and lists more than %1 levels deep"_s.arg(
            MaxDescriptionDepth);
    // The depth itself is accepted here; the error comes from the later finding that the child is
    // a list and not an object.
    QTest::newRow("nested as deep as allowed")
        << nestedDescription(MaxDescriptionDepth) << u"Error reading Form1: a child is not a component"_s;
    QTest::newRow("one level deeper") << nestedDescription(MaxDescriptionDepth + 1) << tooDeep;
    // The same message as one level too deep shows that the depth is judged before the JSON parser
    // can fail with an error of its own.
    QTest::newRow("deeper than the JSON reader goes") << nestedDescription(5000) << tooDeep;

    // The caption fills the description up to exactly the largest size, or
    // one byte more.
    const QByteArray head = R"({"class": "TTestForm", "name": "Form1", "properties": {"Caption": ")";
    const QByteArray tail = R"("}})";
    const QByteArray largest = head + QByteArray(MaxDescriptionSize - head.size() - tail.size(), 'x') + tail;
    // An error about the unfilled field Memo1 means that the size was accepted and reading went
    // on.
    QTest::newRow("as large as allowed")
        << largest << u"Error reading Form1: no component of the description fills the field Memo1"_s;
    QByteArray larger = largest;
    // The extra byte goes into the caption, so the JSON stays valid and only the size can be at
    // fault.
    larger.insert(head.size(), 'x');
    QTest::newRow("one byte larger")
        << larger
        << u"Error reading the description of TTestForm: it holds %1 bytes, more than the 16 MiB a description may hold"_s
               .arg(MaxDescriptionSize + 1);
}

void tst_FormCompiler::limitsAreHeld()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, error);
    QCOMPARE(readError(description), error);
}

void tst_FormCompiler::reportsAsACompilerDoes_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("message");

    // The memo's settings start on line 5, its first key in column 13.
    const auto form = [](const char* memoSettings) {
        // The caption is Cyrillic and stands on an earlier line, so its two-byte letters shift the
        // byte offset but must leave the line and column of the memo's settings alone.
        return QByteArray(R"({
    "class": "TCheckingForm", "name": "Form1",
    "properties": {"Caption": "Проба", "TextHeight": 13},
    "children": [{"class": "TMemo", "name": "Memo1", "properties": {
            )")
            + memoSettings + "\n    }}]\n}\n";
    };
    // Errors in a setting point at its key, not its value: "Left": 1 with its comma and space
    // takes 11 columns, so "Top" starts in column 13 + 11 = 24.
    QTest::newRow("a setting of the wrong type")
        << form(R"("Left": 1, "Top": "2")")
        << u"Unit1.json:5:24: error: Error reading Memo1.Top: the value is not an integer"_s;
    QTest::newRow("a nested setting")
        << form(R"("Font": {"Name": "Arial",
                     "Colour": 1})")
        << u"Unit1.json:6:22: error: Error reading Memo1.Font.Colour: the property does not exist"_s;
    QTest::newRow("an unknown handler")
        << form(R"("OnKeyPress": "MemoKeyPres")")
        << u"Unit1.json:5:13: error: Error reading Memo1.OnKeyPress: TCheckingForm has no handler MemoKeyPres"_s;
    QTest::newRow("a setting given twice") << form(R"("Left": 1,
            "Left": 2)") << u"Unit1.json:6:13: error: Error reading Memo1.Left: the setting is given twice"_s;
    // The name is given before the class, so column 23 shows that the error points at the "class"
    // key and not at the start of the component.
    QTest::newRow("an unknown class") << QByteArray(R"({"class": "TCheckingForm", "name": "Form1", "children": [
    {"name": "Memo1", "class": "TMemmo"}]})")
                                      << u"Unit1.json:2:23: error: Error reading Memo1: class \"TMemmo\" not found"_s;
    // No key is to blame here, so the error points at the opening brace of the form, after the
    // empty line and two spaces.
    QTest::newRow("a field left empty")
        << QByteArray("\n  {\"class\": \"TCheckingForm\", \"name\": \"Form1\"}")
        << u"Unit1.json:2:3: error: Error reading Form1: no component of the description fills the field Memo1"_s;
    // Memo1 is filled, so reading gets as far as Loaded; what it throws is reported with the
    // form's name and position added.
    QTest::newRow("a form that refuses its settings when loaded")
        << QByteArray(
               R"({"class": "TCheckingForm", "name": "Form1", "properties": {"Caption": "Long enough", "TextHeight": 3},
  "children": [{"class": "TMemo", "name": "Memo1"}]})")
        << u"Unit1.json:1:1: error: Error reading Form1: Caption is longer than TextHeight"_s;
    QTest::newRow("bytes that are not base64")
        << QByteArray(R"({"class": "TBlobForm", "name": "Form1",
  "children": [{"class": "TBlob", "name": "Blob1", "properties": {"Data": "QU*D"}}]})")
        << u"Unit1.json:2:67: error: Error reading Blob1.Data: the value is not base64 data"_s;
    QTest::newRow("not JSON")
        << QByteArray("{\n  \"class\": \"TCheckingForm\",\n}")
        << u"Unit1.json:3:2: error: Error reading the description of TCheckingForm: object is missing after a comma at offset 31"_s;
}

void tst_FormCompiler::reportsAsACompilerDoes()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, message);
    TCheckingForm checking(nullptr);
    TBlobForm blobs(nullptr);
    // Each form only takes a description of its own class, so the text of the row decides which of
    // the two is read.
    TForm* form = description.contains("TBlobForm") ? static_cast<TForm*>(&blobs) : &checking;
    QString reported = u"(read without error)"_s;
    try {
        // Both steps share the try block, since some errors are found in compiling and others may
        // come only in reading, and either must lead to a place in the description.
        ReadCompiledForm(form, CompileForm(description, form->metaObject()));
    } catch (const EDescriptionError& error) {
        // The error holds just an offset, so the original JSON is needed again to count lines and
        // columns.
        reported = CompilerMessage(u"Unit1.json"_s, description, error);
    }
    QCOMPARE(reported, message);
}

void tst_FormCompiler::namesTheClassesItUses()
{
    const QByteArray description = CompileForm(R"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TPanel", "name": "Panel1", "children": [{"class": "TMemo", "name": "Memo1"}]},
        {"class": "TMemo", "name": "Memo2"}, {"class": "TListBox", "name": "List1"}]})",
        &TTestForm::staticMetaObject);
    // Each class is listed once, in the order of first use: TMemo inside the panel comes before
    // TListBox, the second memo adds nothing, and the form's own class is left out.
    QCOMPARE(NamedComponentClasses(description), QStringList({u"TPanel"_s, u"TMemo"_s, u"TListBox"_s}));
}

QTEST_MAIN(tst_FormCompiler)
#include "tst_formcompiler.moc"
