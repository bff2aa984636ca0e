/*
 * Runs the mkicon executable as a separate process and judges it from outside, by its exit code,
 * its standard error and the PNG files it leaves. init() makes a new temporary folder before each
 * test function and data row, so a file found there comes from that run. The tests that cover the
 * whole build take their programs from iconPrograms(), while the scaling test names its own few.
 * Pictures are compared as decoded pixels, except where two runs must agree byte for byte.
 */
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

class tst_Mkicon : public QObject {
    Q_OBJECT

private slots:
    void init();
    void drawsIcon_data();
    void drawsIcon();
    void iconsDiffer();
    void largerIconRepeatsPixels_data();
    void largerIconRepeatsPixels();
    void rejectsBadArguments_data();
    void rejectsBadArguments();

private:
    struct Run {
        // Stays -1 when the process did not start, crashed or outlasted the wait, so neither a
        // check for success (0) nor one for refusal (above 0) passes by accident.
        int exitCode = -1;
        QByteArray errors;
    };
    static Run mkicon(const QStringList& arguments);
    static QByteArray readAll(const QString& path);

    // A pointer, so that init() can put a new folder in its place; the assignment destroys the old
    // object, which removes its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

tst_Mkicon::Run tst_Mkicon::mkicon(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(MKICON_PATH), arguments);
    Run run;
    if (process.waitForFinished() && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.errors = process.readAllStandardError();
    return run;
}

QByteArray tst_Mkicon::readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_Mkicon::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Every program of the build, as "<name>" or, for a themed one, whose icon
// is drawn in true colour like its controls, "<name>:themed".
QStringList iconPrograms()
{
    return QStringLiteral(FORM_PROGRAMS).split(u' ', Qt::SkipEmptyParts);
}

void tst_Mkicon::drawsIcon_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("trueColour");
    for (const QString& entry : iconPrograms()) {
        // An entry "a:themed" gives the program "a" and true. A plain "a" has no colon, so
        // section() returns it whole and the flag is false.
        const QString program = entry.section(u':', 0, 0);
        QTest::newRow(qPrintable(program)) << program << entry.endsWith(QLatin1String(":themed"));
    }
}

void tst_Mkicon::drawsIcon()
{
    QFETCH(QString, program);
    QFETCH(bool, trueColour);
    const QString first = m_dir->filePath(QStringLiteral("first.png"));
    const QString second = m_dir->filePath(QStringLiteral("second.png"));

    const Run run = mkicon({program, first});
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    QCOMPARE(mkicon({program, second}).exitCode, 0);

    const QByteArray bytes = readAll(first);
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    QVERIFY2(readAll(second) == bytes, "two runs wrote different files");

    const QImage icon = QImage::fromData(bytes, "PNG");
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(32, 32));
    if (trueColour) {
        QCOMPARE(icon.format(), QImage::Format_ARGB32);
    } else {
        QCOMPARE(icon.format(), QImage::Format_Indexed8);
        QVERIFY(icon.colorCount() <= 16);
    }

    // The icon has to show a drawing, and a 32-bit icon has to use its alpha
    // channel: an opaque shape, a clear background and soft edges between.
    QSet<QRgb> colours;
    QSet<int> alphas;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            colours.insert(icon.pixel(x, y));
            alphas.insert(qAlpha(icon.pixel(x, y)));
        }
    }
    QVERIFY(colours.size() >= 4);
    QVERIFY(alphas.contains(255));
    if (trueColour) {
        QVERIFY(icon.hasAlphaChannel());
        QVERIFY(alphas.contains(0));
        // 0 and 255 are known to be present by now, so a third value has to be a partly
        // transparent pixel.
        QVERIFY(alphas.size() > 2);
    }
}

void tst_Mkicon::iconsDiffer()
{
    QStringList programs;
    for (const QString& entry : iconPrograms())
        programs << entry.section(u':', 0, 0);
    QSet<QByteArray> pictures;
    for (const QString& program : programs) {
        const QString path = m_dir->filePath(program + QStringLiteral(".png"));
        QCOMPARE(mkicon({program, path}).exitCode, 0);
        const QImage icon(path);
        QVERIFY(!icon.isNull());
        // One common format lets the raw bytes be compared however a file stores its colours, and
        // at four bytes a pixel no row has padding. Equal pictures fall together in the set, which
        // then ends up smaller than the list of programs.
        const QImage pixels = icon.convertToFormat(QImage::Format_ARGB32);
        pictures.insert(QByteArray(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes()));
    }
    QCOMPARE(pictures.size(), programs.size());
}

void tst_Mkicon::largerIconRepeatsPixels_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("size");
    QTest::newRow("dotpick, 64") << "dotpick" << 64;
    QTest::newRow("panview, 128") << "panview" << 128;
    QTest::newRow("colshow, 128") << "colshow" << 128;
    QTest::newRow("pwdform, 64") << "pwdform" << 64;
}

// A large icon is the small one with every pixel made a square block, in the
// same format: no blur, no new colour.
void tst_Mkicon::largerIconRepeatsPixels()
{
    QFETCH(QString, program);
    QFETCH(int, size);
    const QString small = m_dir->filePath(QStringLiteral("small.png"));
    const QString large = m_dir->filePath(QStringLiteral("large.png"));
    QCOMPARE(mkicon({program, small}).exitCode, 0);
    const Run run = mkicon({program, large, QString::number(size)});
    QVERIFY2(run.exitCode == 0, run.errors.constData());

    const QImage base(small);
    const QImage scaled(large);
    QCOMPARE(scaled.size(), QSize(size, size));
    QCOMPARE(scaled.format(), base.format());
    // For 64 the factor is 2, so pixel (5, 3) must equal pixel (2, 1) of the small icon. The size
    // must not be below the small icon's width, or the factor would be 0 and the divisions below
    // would fail.
    const int factor = size / base.width();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (scaled.pixel(x, y) != base.pixel(x / factor, y / factor))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 is not that of the small icon").arg(x).arg(y)));
        }
    }
}

void tst_Mkicon::rejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown program") << QStringList{"notepad", "icon.png"};
    QTest::newRow("empty program") << QStringList{"", "icon.png"};
    QTest::newRow("missing folder") << QStringList{"dotpick", "missing/icon.png"};
    QTest::newRow("no output") << QStringList{"dotpick"};
    QTest::newRow("size not a multiple of 32") << QStringList{"dotpick", "icon.png", "48"};
    // 0 is a multiple of 32, so a divisibility check alone would let it through.
    QTest::newRow("size smaller than 32") << QStringList{"dotpick", "icon.png", "0"};
    // Starts with a valid size, so a parser that stops at the first letter would accept it.
    QTest::newRow("size not a number") << QStringList{"dotpick", "icon.png", "64px"};
}

void tst_Mkicon::rejectsBadArguments()
{
    QFETCH(QStringList, arguments);
    // The rows give a bare file name, which is moved into the test's folder here. The row without
    // an output has no second argument to change.
    if (arguments.size() >= 2)
        arguments[1] = m_dir->filePath(arguments.at(1));

    const Run run = mkicon(arguments);
    // Above 0, not just unlike 0: a crash or a hang gives -1 and does not count as a refusal.
    QVERIFY(run.exitCode > 0);
    QVERIFY(!run.errors.trimmed().isEmpty());
    if (arguments.size() >= 2)
        QVERIFY(!QFile::exists(arguments.at(1)));
}

QTEST_GUILESS_MAIN(tst_Mkicon)
#include "tst_mkicon.moc"
