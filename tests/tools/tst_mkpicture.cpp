#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// mkpicture's output as overlabel needs it: the bitmap's exact format, a
// checker field left plain under the caption, white drawing near the centre,
// and the base64 lines that carry it in the form description.
class tst_Mkpicture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writesBitmapFile();
    void drawsFieldEmblemAndLettering();
    void writesBase64Lines();
    void rejectsBadArguments_data();
    void rejectsBadArguments();

private:
    struct Run {
        int exitCode = -1;
        QByteArray errors;
        QByteArray output;
    };
    // Runs mkpicture with `arguments` and an output file called `name`.
    Run mkpicture(const QStringList& arguments, const QString& name = QStringLiteral("out"));

    QTemporaryDir m_dir;
    QByteArray m_bitmap;
};

tst_Mkpicture::Run tst_Mkpicture::mkpicture(const QStringList& arguments, const QString& name)
{
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    QProcess process;
    process.start(QStringLiteral(MKPICTURE_PATH), arguments + QStringList{path});
    Run run;
    if (process.waitForFinished() && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.errors = process.readAllStandardError();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        run.output = file.readAll();
    return run;
}

void tst_Mkpicture::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const Run run = mkpicture({QStringLiteral("bmp")});
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    m_bitmap = run.output;
}

void tst_Mkpicture::writesBitmapFile()
{
    const QByteArray& bmp = m_bitmap;
    QCOMPARE(bmp.size(), 240118);
    QVERIFY2(
        mkpicture({QStringLiteral("bmp")}, QStringLiteral("again")).output == bmp, "two runs wrote different files");

    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bmp.constData() + at); };
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bmp.constData() + at); };
    QVERIFY(bmp.startsWith("BM"));
    QCOMPARE(u32(2), 240118u); // file size
    QCOMPARE(u32(10), 118u); // where the pixels start
    QCOMPARE(u32(14), 40u); // information header
    QCOMPARE(u32(18), 800u); // width
    QCOMPARE(u32(22), 600u); // height, rows bottom-up
    QCOMPARE(u16(26), quint16(1));
    QCOMPARE(u16(28), quint16(4)); // bits per pixel
    QCOMPARE(u32(30), 0u); // no compression
    QCOMPARE(u32(34), 240000u);
    QCOMPARE(u32(46), 16u); // palette entries
}

void tst_Mkpicture::drawsFieldEmblemAndLettering()
{
    const QImage image = QImage::fromData(m_bitmap, "BMP");
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(800, 600));
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.colorCount(), 16);

    const QRgb navy = qRgb(0, 0, 0x80), black = qRgb(0, 0, 0), white = qRgb(0xff, 0xff, 0xff);
    const QRect caption(QPoint(248, 432), QPoint(577, 481));
    QRect drawing;
    int whitePixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == white) {
                ++whitePixels;
                drawing |= QRect(x, y, 1, 1);
                continue;
            }
            // The field is a checker of navy and black, one pixel each.
            if (pixel != ((x + y) % 2 == 0 ? navy : black))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 is %3, not the field").arg(x).arg(y).arg(pixel, 8, 16)));
        }
    }
    // The drawing stands near the centre, inside what the program shows of
    // the picture (721 x 577) and above the caption, which stays plain field.
    QVERIFY(whitePixels > 10000);
    QVERIFY2(QRect(150, 60, 500, 360).contains(drawing),
        qPrintable(QStringLiteral("drawing at %1, %2 to %3, %4")
                       .arg(drawing.left())
                       .arg(drawing.top())
                       .arg(drawing.right())
                       .arg(drawing.bottom())));
    QVERIFY(!drawing.intersects(caption));
    QVERIFY(qAbs(drawing.center().x() - 400) <= 2);
    // Emblem above, lettering below: white in the upper and the lower part.
    int upper = 0, lower = 0;
    for (int y = drawing.top(); y <= drawing.bottom(); ++y) {
        for (int x = drawing.left(); x <= drawing.right(); ++x) {
            if (image.pixel(x, y) == white)
                ++(y < 300 ? upper : lower);
        }
    }
    QVERIFY(upper > 5000);
    QVERIFY(lower > 2000);
}

void tst_Mkpicture::writesBase64Lines()
{
    const Run run = mkpicture({QStringLiteral("lines")});
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.output, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(document.isArray());
    const QJsonArray lines = document.array();
    QCOMPARE(lines.size(), (240118 + 2) / 3 * 4 / 76 + 1);
    QByteArray base64;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY(lines.at(i).isString());
        const QString line = lines.at(i).toString();
        if (i + 1 < lines.size())
            QCOMPARE(line.size(), 76);
        else
            QVERIFY(!line.isEmpty() && line.size() <= 76);
        base64 += line.toLatin1();
    }
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(decoded);
    QVERIFY2(*decoded == m_bitmap, "the lines do not carry the bitmap");
    // One string a line, so that a diff shows which lines changed.
    QCOMPARE(run.output.count('\n'), lines.size() + 2);
}

void tst_Mkpicture::rejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown mode") << QStringList{QStringLiteral("png"), QStringLiteral("out")};
    QTest::newRow("no output") << QStringList{QStringLiteral("bmp")};
    QTest::newRow("missing folder") << QStringList{
        QStringLiteral("bmp"), QStringLiteral("/nonexistent/folder/out.bmp")};
}

void tst_Mkpicture::rejectsBadArguments()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(MKPICTURE_PATH), arguments);
    QVERIFY(process.waitForFinished());
    QVERIFY(process.exitCode() > 0);
    QVERIFY(!process.readAllStandardError().trimmed().isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(tst_Mkpicture)
#include "tst_mkpicture.moc"
