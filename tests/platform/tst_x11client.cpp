/*
 * Writes texts to a window's WM_ICON_NAME property and reads back the type and the bytes stored on
 * the server. The connection and the window are made once in initTestCase, shared by all rows and
 * given up in cleanupTestCase.
 */
#include "x11/Connection.h"
#include "x11/Property.h"

#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

// The X11 client helpers against a real server: what they write is what
// another client reads.
class tst_X11Client : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void textGoesAsLatin1WhereItCanAndAsUtf8Otherwise_data();
    void textGoesAsLatin1WhereItCanAndAsUtf8Otherwise();

private:
    // Optional so that it is opened in initTestCase, where a failure to connect is reported as a
    // failed test.
    std::optional<X11::Connection> m_x;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

void tst_X11Client::initTestCase()
{
    m_x.emplace();
    QVERIFY2(m_x->isValid(), "cannot connect to the X server named by DISPLAY");
    // The window is never mapped; it only has to exist to carry the property.
    m_window = xcb_generate_id(m_x->get());
    xcb_create_window(m_x->get(), XCB_COPY_FROM_PARENT, m_window, m_x->root(), 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
}

void tst_X11Client::cleanupTestCase()
{
    // cleanupTestCase runs even when initTestCase has failed, in which case there is no window to
    // destroy.
    if (m_window != XCB_WINDOW_NONE)
        xcb_destroy_window(m_x->get(), m_window);
    // Comes last, as destroying the window still needs the connection.
    m_x.reset();
}

void tst_X11Client::textGoesAsLatin1WhereItCanAndAsUtf8Otherwise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("an ASCII name is a STRING") << u"dotpick"_s << "STRING"_ba
                                               << "dotpick"_ba;
    // In Latin-1 é is the single byte 0xE9, where UTF-8 would take two.
    QTest::newRow("Latin-1 beyond ASCII takes a byte a letter") << u"café"_s << "STRING"_ba
                                                                << "caf\xe9"_ba;
    QTest::newRow("a Cyrillic name is UTF8_STRING") << u"Пример"_s << "UTF8_STRING"_ba << u"Пример"_s.toUtf8();
    // The euro sign is not in Latin-1, so é is written in two bytes here as well.
    QTest::newRow("one letter beyond Latin-1 makes all of it UTF-8")
        << u"café€"_s << "UTF8_STRING"_ba << u"café€"_s.toUtf8();
}

void tst_X11Client::textGoesAsLatin1WhereItCanAndAsUtf8Otherwise()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, bytes);

    // Requests on one connection are carried out in order, so the read below sees this write
    // without a sync between them.
    X11::writeText(m_x->get(), m_window, XCB_ATOM_WM_ICON_NAME, text);
    const X11::Property written = X11::readProperty(m_x->get(), m_window, XCB_ATOM_WM_ICON_NAME);
    QCOMPARE(written.type, m_x->atom(type.constData()));
    QCOMPARE(written.value, bytes);
}

QTEST_GUILESS_MAIN(tst_X11Client)
#include "tst_x11client.moc"
