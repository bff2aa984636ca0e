#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

using namespace Qt::StringLiterals;

// setpassword run as a script would run it, the password on its standard
// input.
class tst_SetPassword : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void writesAHashThatOnlyThePasswordMatches();
    void refusesAnEmptyPassword();

private:
    static int run(const QString& ini, const QByteArray& input);
};

int tst_SetPassword::run(const QString& ini, const QByteArray& input)
{
    QProcess process;
    process.start(QStringLiteral(SETPASSWORD_PATH), {ini});
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

void tst_SetPassword::writesAHashThatOnlyThePasswordMatches()
{
    QTemporaryDir folder;
    const QString ini = folder.filePath(u"pwdform.ini"_s);
    QCOMPARE(run(ini, "Пароль 1\n"), 0);
    const QByteArray first = QSettings(ini, QSettings::IniFormat).value(u"Password/Hash"_s).toString().toUtf8();
    const QRegularExpression costs(u"^\\$argon2id\\$v=19\\$m=(\\d+),t=(\\d+),p=1\\$"_s);
    const QRegularExpressionMatch match = costs.match(QString::fromLatin1(first));
    QVERIFY2(match.hasMatch(), first.constData());
    QVERIFY(match.captured(1).toInt() >= 19 * 1024);
    QVERIFY(match.captured(2).toInt() >= 2);
    const QByteArray password = "Пароль 1";
    QCOMPARE(crypto_pwhash_str_verify(first.constData(), password.constData(), password.size()), 0);
    QVERIFY(crypto_pwhash_str_verify(first.constData(), "пароль 1", qstrlen("пароль 1")) != 0);
    QFile written(ini);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(!written.readAll().contains(password));

    // The same password again gets a fresh salt.
    QCOMPARE(run(ini, "Пароль 1\n"), 0);
    const QByteArray second = QSettings(ini, QSettings::IniFormat).value(u"Password/Hash"_s).toString().toUtf8();
    QVERIFY(second != first);
}

void tst_SetPassword::refusesAnEmptyPassword()
{
    QTemporaryDir folder;
    const QString ini = folder.filePath(u"pwdform.ini"_s);
    QVERIFY(run(ini, "\n") != 0);
    QVERIFY(run(ini, "") != 0);
    QVERIFY(!QFile::exists(ini));
}

QTEST_GUILESS_MAIN(tst_SetPassword)
#include "tst_setpassword.moc"
