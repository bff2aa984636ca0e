#include "Unit1.h"

#include "support/AccessibleNames.h"
#include "support/ProgramFixture.h"

#include "core/Exception.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int FrameWidth = 297;
constexpr int FrameHeight = 217;
const QString NotValid = u"Bitmap image is not valid."_s;
const QString OutOfRange = u"Scrollbar property out of range."_s;

// A picture whose every pixel differs from its neighbours, so that an offset
// of one pixel shows.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256 + y / 256 * 4) * 16));
    return image;
}

QByteArray bitmapBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage grabbed(TControl* control)
{
    return control->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where two pictures of the same size first differ by more than
// `tolerance` in a channel, or nothing. Two fully transparent pixels are
// the same whatever their colours. Unlike QImage's comparison it ignores a
// colour space that one of them declares.
QString firstDifference(const QImage& actual, const QImage& expected, int tolerance = 0)
{
    if (actual.size() != expected.size())
        return u"the sizes differ"_s;
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    const auto near = [tolerance](QRgb p, QRgb q) {
        if (qAlpha(p) == 0 && qAlpha(q) == 0)
            return true;
        return std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance
            && std::abs(qBlue(p) - qBlue(q)) <= tolerance && std::abs(qAlpha(p) - qAlpha(q)) <= tolerance;
    };
    for (int y = 0; y < e.height(); ++y) {
        for (int x = 0; x < e.width(); ++x) {
            if (!near(a.pixel(x, y), e.pixel(x, y)))
                return u"at %1, %2: %3 instead of %4"_s.arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(e.pixel(x, y), 8, 16);
        }
    }
    return {};
}

bool opaque(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 0xFF)
                return false;
    return true;
}

// The picture with its red and green channels exchanged.
QImage redAndGreenSwapped(const QImage& image)
{
    QImage swapped = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < swapped.height(); ++y) {
        for (int x = 0; x < swapped.width(); ++x) {
            const QRgb p = swapped.pixel(x, y);
            swapped.setPixel(x, y, qRgba(qGreen(p), qRed(p), qBlue(p), qAlpha(p)));
        }
    }
    return swapped;
}

// What a file of the BMP Suite shows as, next to its reference picture.
enum class Shown { AsReference, WithRedAndGreenSwapped, NotAtAll };

// What stands at the picture's path before the form is created.
enum class Entry { File, Nothing, Folder, Socket, Pipe, Device };

// A held scroll bar's repeated action, which Qt keeps to itself.
struct RepeatingBar : QScrollBar {
    using QScrollBar::repeatAction;
};

// Runs a held bar's repeat the way Qt's repeat timer does, one action a
// tick, without waiting for the timer; false when it is still repeating
// after `ticks`.
bool runRepeat(QScrollBar* bar, int ticks)
{
    for (int tick = 0; tick < ticks; ++tick) {
        const QAbstractSlider::SliderAction action = (bar->*&RepeatingBar::repeatAction)();
        if (action == QAbstractSlider::SliderNoAction)
            return true;
        bar->triggerAction(action);
    }
    return false;
}

// Where `focused` and `plain`, pictures of one bar, differ on each of their
// four edges.
QList<bool> differsOnEdges(const QImage& focused, const QImage& plain)
{
    QList<bool> edges(4, false);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (focused.pixel(x, y) == plain.pixel(x, y))
                continue;
            edges[0] = edges[0] || x == 0;
            edges[1] = edges[1] || y == 0;
            edges[2] = edges[2] || x == plain.width() - 1;
            edges[3] = edges[3] || y == plain.height() - 1;
        }
    }
    return edges;
}

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Shown)

class tst_Panview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void formAsDesigned();
    void rangesFollowThePicture_data();
    void rangesFollowThePicture();
    void keysMoveThePicture_data();
    void keysMoveThePicture();
    void mouseMovesThePicture_data();
    void mouseMovesThePicture();
    void thumbIsApartFromLargeChange();
    void heldTroughStopsUnderThePointer_data();
    void heldTroughStopsUnderThePointer();
    void wheelMovesTheBarUnderIt_data();
    void wheelMovesTheBarUnderIt();
    void focusedBarIsFramed();
    void rangeRules();
    void failures_data();
    void failures();
    void bmpSuite_data();
    void bmpSuite();
    void accessibility();
    void accessibleNames_data();
    void accessibleNames();

private:
    static QString picturePath();
    void removePicture();
    void createForm(Entry entry, const QByteArray& bytes = {});
    QScrollBar* bar(TScrollBar* control) const { return static_cast<QScrollBar*>(control->widget()); }
    QRect subControl(TScrollBar* control, QStyle::SubControl part) const;

    ProgramFixture<TForm1> m_program{Form1};
};

QString tst_Panview::picturePath()
{
    return QCoreApplication::applicationDirPath() + u"/image.bmp"_s;
}

void tst_Panview::removePicture()
{
    const QFileInfo info(picturePath());
    if (info.isDir())
        QDir(picturePath()).removeRecursively();
    else
        ::unlink(QFile::encodeName(picturePath()).constData());
}

// Puts `entry` at the picture's path, then builds the real form from its
// description, which loads the picture in its creation handler, and shows it.
void tst_Panview::createForm(Entry entry, const QByteArray& bytes)
{
    removePicture();
    switch (entry) {
    case Entry::File: {
        QFile file(picturePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        break;
    }
    case Entry::Nothing: break;
    case Entry::Folder: QVERIFY(QDir().mkpath(picturePath())); break;
    case Entry::Socket: {
        // Nobody, not even the superuser, can open a socket as a file.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(picturePath());
        QVERIFY(name.size() < qsizetype(sizeof(address.sun_path)));
        std::memcpy(address.sun_path, name.constData(), name.size());
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        QVERIFY(bound);
        break;
    }
    case Entry::Pipe: QCOMPARE(::mkfifo(QFile::encodeName(picturePath()).constData(), 0644), 0); break;
    case Entry::Device: QVERIFY(QFile::link(u"/dev/zero"_s, picturePath())); break;
    }
    m_program.open();
}

QRect tst_Panview::subControl(TScrollBar* control, QStyle::SubControl part) const
{
    QScrollBar* b = bar(control);
    QStyleOptionSlider option;
    option.initFrom(b);
    option.subControls = QStyle::SC_All;
    option.orientation = b->orientation();
    option.minimum = b->minimum();
    option.maximum = b->maximum();
    option.sliderPosition = b->sliderPosition();
    option.sliderValue = b->value();
    option.singleStep = b->singleStep();
    option.pageStep = b->pageStep();
    if (b->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return b->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, b);
}

void tst_Panview::initTestCase()
{
    m_program.start();
}

void tst_Panview::cleanup()
{
    // Each function judges the error boxes it expects.
    m_program.close(ErrorBoxesLeft::Discard);
    removePicture();
}

void tst_Panview::formAsDesigned()
{
    createForm(Entry::File, fileBytes(QStringLiteral(SAMPLE_IMAGE)));
    QCOMPARE(m_program.errorBoxes(), QStringList());
    QCOMPARE(Form1->widget()->windowTitle(), u"Компонент TScrollBar"_s);
    QCOMPARE(Form1->widget()->pos(), QPoint(0, 0));
    QCOMPARE(Form1->widget()->size(), QSize(338, 262));
    QVERIFY(Form1->widget()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(Form1->widget()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QCOMPARE(bar(Form1->VertBar)->orientation(), Qt::Vertical);
    QCOMPARE(bar(Form1->HorzBar)->orientation(), Qt::Horizontal);
    QCOMPARE(Form1->Image1->widget()->parentWidget(), Form1->Panel1->widget());
    const QList<QRect> designed
        = {QRect(312, 8, 17, 217), QRect(8, 232, 297, 17), QRect(8, 8, FrameWidth, FrameHeight), QRect(0, 0, 800, 600)};
    const QList<TControl*> controls = {Form1->VertBar, Form1->HorzBar, Form1->Panel1, Form1->Image1};
    for (int i = 0; i < controls.size(); ++i)
        QCOMPARE(controls.at(i)->widget()->geometry(), designed.at(i));
    // The vertical bar comes first in the Tab order, then the horizontal
    // one; the panel takes no focus.
    QVERIFY(Form1->VertBar->Focused());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(Form1->HorzBar->Focused());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(Form1->VertBar->Focused());

    // Resizing the window moves and resizes nothing.
    Form1->widget()->resize(600, 500);
    QTRY_COMPARE(Form1->widget()->size(), QSize(600, 500));
    for (int i = 0; i < controls.size(); ++i)
        QCOMPARE(controls.at(i)->widget()->geometry(), designed.at(i));
}

void tst_Panview::rangesFollowThePicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("vertMax");
    QTest::addColumn<int>("horzMax");
    QTest::newRow("800 x 600") << QSize(800, 600) << 383 << 503;
    QTest::newRow("exactly the frame") << QSize(FrameWidth, FrameHeight) << 0 << 0;
    QTest::newRow("one pixel larger") << QSize(FrameWidth + 1, FrameHeight + 1) << 1 << 1;
}

// At both maxima the picture's bottom-right corner meets the frame's, and at
// both minima its top-left corner covers the bevel.
void tst_Panview::rangesFollowThePicture()
{
    QFETCH(QSize, size);
    QFETCH(int, vertMax);
    QFETCH(int, horzMax);
    const QImage picture = pattern(size.width(), size.height());
    createForm(Entry::File, bitmapBytes(picture));
    QCOMPARE(m_program.errorBoxes(), QStringList());
    QCOMPARE(Form1->VertBar->Min(), 0);
    QCOMPARE(Form1->VertBar->Max(), vertMax);
    QCOMPARE(Form1->HorzBar->Min(), 0);
    QCOMPARE(Form1->HorzBar->Max(), horzMax);
    QCOMPARE(grabbed(Form1->Panel1), picture.copy(0, 0, FrameWidth, FrameHeight));

    QTest::keyClick(bar(Form1->VertBar), Qt::Key_End);
    QTest::keyClick(bar(Form1->HorzBar), Qt::Key_End);
    QCOMPARE(Form1->VertBar->Position(), vertMax);
    QCOMPARE(Form1->HorzBar->Position(), horzMax);
    QCOMPARE(Form1->Image1->Top(), -vertMax);
    QCOMPARE(Form1->Image1->Left(), -horzMax);
    QCOMPARE(grabbed(Form1->Panel1), picture.copy(horzMax, vertMax, FrameWidth, FrameHeight));
    QCOMPARE(m_program.errorBoxes(), QStringList());
}

void tst_Panview::keysMoveThePicture_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    struct Row {
        const char* name;
        bool vertical;
        int start;
        Qt::Key key;
        int expected;
    };
    const Row rows[] = {
        {"down", true, 10, Qt::Key_Down, 11},
        {"up", true, 10, Qt::Key_Up, 9},
        {"left, vertical", true, 10, Qt::Key_Left, 9},
        {"right, vertical", true, 10, Qt::Key_Right, 11},
        {"page down", true, 10, Qt::Key_PageDown, 11},
        {"page up", true, 10, Qt::Key_PageUp, 9},
        {"home", true, 10, Qt::Key_Home, 0},
        {"end", true, 10, Qt::Key_End, 383},
        {"up at the top", true, 0, Qt::Key_Up, 0},
        {"down at the bottom", true, 383, Qt::Key_Down, 383},
        {"right", false, 10, Qt::Key_Right, 11},
        {"left", false, 10, Qt::Key_Left, 9},
        {"up, horizontal", false, 10, Qt::Key_Up, 9},
        {"down, horizontal", false, 10, Qt::Key_Down, 11},
        {"page down, horizontal", false, 10, Qt::Key_PageDown, 11},
        {"page up, horizontal", false, 10, Qt::Key_PageUp, 9},
        {"home, horizontal", false, 10, Qt::Key_Home, 0},
        {"end, horizontal", false, 10, Qt::Key_End, 503},
    };
    // A key moves the same way whichever modifier is held with it.
    const std::pair<const char*, Qt::KeyboardModifiers> modifiers[] = {{"", Qt::NoModifier},
        {"Shift+", Qt::ShiftModifier}, {"Ctrl+", Qt::ControlModifier}, {"Alt+", Qt::AltModifier},
        {"Ctrl+Shift+", Qt::ControlModifier | Qt::ShiftModifier}, {"keypad ", Qt::KeypadModifier}};
    for (const auto& [prefix, held] : modifiers) {
        for (const Row& row : rows) {
            QTest::addRow("%s%s", prefix, row.name)
                << row.vertical << row.start << int(row.key) << int(held.toInt()) << row.expected;
        }
    }
}

// Each key moves the picture along its bar's axis at once, and never along
// the other.
void tst_Panview::keysMoveThePicture()
{
    QFETCH(bool, vertical);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    createForm(Entry::File, fileBytes(QStringLiteral(SAMPLE_IMAGE)));
    TScrollBar* moved = vertical ? Form1->VertBar : Form1->HorzBar;
    TScrollBar* other = vertical ? Form1->HorzBar : Form1->VertBar;
    other->SetPosition(7);
    moved->SetPosition(start);
    moved->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(moved->Position(), expected);
    QCOMPARE(vertical ? Form1->Image1->Top() : Form1->Image1->Left(), -expected);
    QCOMPARE(vertical ? Form1->Image1->Left() : Form1->Image1->Top(), -7);
    QCOMPARE(other->Position(), 7);
    QCOMPARE(m_program.errorBoxes(), QStringList());
}

void tst_Panview::mouseMovesThePicture_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("expected");
    QTest::newRow("down arrow") << true << int(QStyle::SC_ScrollBarAddLine) << 11;
    QTest::newRow("up arrow") << true << int(QStyle::SC_ScrollBarSubLine) << 9;
    QTest::newRow("trough below the thumb") << true << int(QStyle::SC_ScrollBarAddPage) << 11;
    QTest::newRow("trough above the thumb") << true << int(QStyle::SC_ScrollBarSubPage) << 9;
    QTest::newRow("right arrow") << false << int(QStyle::SC_ScrollBarAddLine) << 11;
    QTest::newRow("left arrow") << false << int(QStyle::SC_ScrollBarSubLine) << 9;
    QTest::newRow("trough right of the thumb") << false << int(QStyle::SC_ScrollBarAddPage) << 11;
    QTest::newRow("trough left of the thumb") << false << int(QStyle::SC_ScrollBarSubPage) << 9;
}

// A click on an arrow or in the trough moves by one pixel; dragging the
// thumb moves the picture with every step of the mouse.
void tst_Panview::mouseMovesThePicture()
{
    QFETCH(bool, vertical);
    QFETCH(int, part);
    QFETCH(int, expected);
    createForm(Entry::File, fileBytes(QStringLiteral(SAMPLE_IMAGE)));
    TScrollBar* moved = vertical ? Form1->VertBar : Form1->HorzBar;
    const auto offset = [&] { return vertical ? Form1->Image1->Top() : Form1->Image1->Left(); };
    moved->SetPosition(10);
    const QRect area = subControl(moved, QStyle::SubControl(part));
    QVERIFY(!area.isEmpty());
    QTest::mouseClick(bar(moved), Qt::LeftButton, Qt::NoModifier, area.center());
    QCOMPARE(moved->Position(), expected);
    QCOMPARE(offset(), -expected);
    QCOMPARE(vertical ? Form1->Image1->Left() : Form1->Image1->Top(), 0);

    QPoint at = subControl(moved, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar(moved), Qt::LeftButton, Qt::NoModifier, at);
    int last = moved->Position();
    for (int step = 0; step < 5; ++step) {
        at += vertical ? QPoint(0, 10) : QPoint(10, 0);
        QMouseEvent move(
            QEvent::MouseMove, at, bar(moved)->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar(moved), &move);
        QVERIFY2(moved->Position() > last, "the thumb did not move the position while dragged");
        last = moved->Position();
        QCOMPARE(offset(), -last);
    }
    QTest::mouseRelease(bar(moved), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(moved->Position(), last);
    QCOMPARE(m_program.errorBoxes(), QStringList());
}

// With no page, the thumb keeps the style's usual length whatever the
// range or LargeChange, while the trough moves by LargeChange.
void tst_Panview::thumbIsApartFromLargeChange()
{
    createForm(Entry::File, fileBytes(QStringLiteral(SAMPLE_IMAGE)));
    TScrollBar* vert = Form1->VertBar;
    const int usual = bar(vert)->style()->pixelMetric(QStyle::PM_ScrollBarSliderMin, nullptr, bar(vert));
    QCOMPARE(subControl(vert, QStyle::SC_ScrollBarSlider).height(), usual);
    vert->SetLargeChange(50);
    vert->SetMax(5);
    QCOMPARE(subControl(vert, QStyle::SC_ScrollBarSlider).height(), usual);
    vert->SetMax(383);
    QTest::mouseClick(
        bar(vert), Qt::LeftButton, Qt::NoModifier, subControl(vert, QStyle::SC_ScrollBarAddPage).center());
    QCOMPARE(vert->Position(), 50);
    vert->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(vert->Position(), 100);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    QCOMPARE(vert->Position(), 50);
    QCOMPARE(Form1->Image1->Top(), -50);
}

void tst_Panview::heldTroughStopsUnderThePointer_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("largeChange");
    QTest::addColumn<double>("pointer");
    QTest::addColumn<double>("pointerLater");
    QTest::addColumn<bool>("byTimer");

    // The pointer's place along the bar as a share of the bar's length; the
    // pointer moves on to the second place once the thumb has stopped.
    QTest::newRow("below the thumb") << true << 0 << 1 << 0.5 << 0.8 << false;
    QTest::newRow("above the thumb") << true << 383 << 1 << 0.5 << 0.2 << false;
    QTest::newRow("right of the thumb") << false << 0 << 1 << 0.4 << 0.9 << false;
    QTest::newRow("left of the thumb") << false << 503 << 1 << 0.6 << 0.1 << false;
    QTest::newRow("LargeChange 50, no step past the pointer") << true << 0 << 50 << 0.45 << 0.7 << false;
    QTest::newRow("LargeChange 50, back") << false << 503 << 50 << 0.55 << 0.3 << false;
    // Qt's own repeat timer, which waits half a second and then moves every
    // 50 ms, over a short way.
    QTest::newRow("by Qt's timer") << true << 0 << 1 << 0.2 << 0.25 << true;
}

// A trough held down moves the thumb by LargeChange again and again until
// it lies under the pointer, and on when the pointer moves on along the
// trough.
void tst_Panview::heldTroughStopsUnderThePointer()
{
    QFETCH(bool, vertical);
    QFETCH(int, start);
    QFETCH(int, largeChange);
    QFETCH(double, pointer);
    QFETCH(double, pointerLater);
    QFETCH(bool, byTimer);
    createForm(Entry::File, fileBytes(QStringLiteral(SAMPLE_IMAGE)));
    TScrollBar* moved = vertical ? Form1->VertBar : Form1->HorzBar;
    QScrollBar* b = bar(moved);
    const auto repeatStops = [&] {
        if (!byTimer)
            return runRepeat(b, 1000);
        // However slow the machine, the repeat ends or runs on to the end.
        return QTest::qWaitFor(
            [&] { return (b->*&RepeatingBar::repeatAction)() == QAbstractSlider::SliderNoAction; }, 60000);
    };
    moved->SetLargeChange(largeChange);
    moved->SetPosition(start);
    const auto along = [&](double share) {
        return vertical ? QPoint(b->width() / 2, int(b->height() * share))
                        : QPoint(int(b->width() * share), b->height() / 2);
    };
    const auto offset = [&] { return vertical ? Form1->Image1->Top() : Form1->Image1->Left(); };

    QPoint at = along(pointer);
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(moved->Position(), start + (start == 0 ? largeChange : -largeChange));
    QVERIFY2(repeatStops(), "the repeat ran on past the pointer");
    const QRect thumb = subControl(moved, QStyle::SC_ScrollBarSlider);
    QVERIFY2(
        thumb.contains(at), qPrintable(u"the thumb stopped at %1, away from the pointer"_s.arg(moved->Position())));
    QCOMPARE(offset(), -moved->Position());
    if (largeChange == 1) {
        // It stopped as soon as it got there.
        const int before = moved->Position();
        moved->SetPosition(before + (start == 0 ? -1 : 1));
        QVERIFY(!subControl(moved, QStyle::SC_ScrollBarSlider).contains(at));
        moved->SetPosition(before);
    }

    // The pointer moves on along the trough, past the thumb in one leap.
    at = along(pointerLater);
    QMouseEvent move(QEvent::MouseMove, at, b->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &move);
    QVERIFY2(repeatStops(), "the repeat ran on past the pointer");
    QVERIFY(subControl(moved, QStyle::SC_ScrollBarSlider).contains(at));
    const int stopped = moved->Position();
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(moved->Position(), stopped);
    QCOMPARE(offset(), -stopped);
    QCOMPARE(m_program.errorBoxes(), QStringList());
}

void tst_Panview::wheelMovesTheBarUnderIt_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QList<QPoint>>("turns");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("linesPerNotch");
    QTest::addColumn<int>("smallChange");
    QTest::addColumn<int>("expected");

    // From position 50; a notch is 120 of Qt's units, turned towards the
    // user (negative) or to the right (negative x) to go down or right.
    const QPoint down(0, -120);
    const QPoint up(0, 120);
    QTest::newRow("a notch down") << true << QList<QPoint>{down} << 0 << 3 << 1 << 53;
    QTest::newRow("a notch up") << true << QList<QPoint>{up} << 0 << 3 << 1 << 47;
    QTest::newRow("two notches down, five lines a notch") << true << QList<QPoint>{down, down} << 0 << 5 << 1 << 60;
    QTest::newRow("SmallChange 4") << true << QList<QPoint>{down} << 0 << 3 << 4 << 62;
    QTest::newRow("Shift") << true << QList<QPoint>{down} << int(Qt::ShiftModifier) << 3 << 1 << 53;
    QTest::newRow("Ctrl") << true << QList<QPoint>{up} << int(Qt::ControlModifier) << 3 << 1 << 47;
    QTest::newRow("thirds of a notch add up")
        << true << QList<QPoint>{QPoint(0, -40), QPoint(0, -40), QPoint(0, -40)} << 0 << 1 << 1 << 51;
    QTest::newRow("turned back, what was left of a notch is dropped")
        << true << QList<QPoint>{QPoint(0, -60), QPoint(0, 120)} << 0 << 1 << 1 << 49;
    QTest::newRow("horizontal bar, a notch down goes right") << false << QList<QPoint>{down} << 0 << 3 << 1 << 53;
    QTest::newRow("horizontal bar, Shift") << false << QList<QPoint>{up} << int(Qt::ShiftModifier) << 3 << 1 << 47;
    QTest::newRow("horizontal bar, tilted right") << false << QList<QPoint>{QPoint(-120, 0)} << 0 << 3 << 1 << 53;
    QTest::newRow("many notches stop at Max") << false << QList<QPoint>(200, down) << 0 << 3 << 1 << 503;
    QTest::newRow("many notches stop at Min") << true << QList<QPoint>(30, up) << 0 << 3 << 1 << 0;
    QTest::newRow("a turn and a SmallChange far past the range")
        << false << QList<QPoint>{QPoint(0, -std::numeric_limits<int>::max())} << 0 << 3
        << std::numeric_limits<int>::max() << 503;
}

// Each notch of the wheel over a bar moves it by the desktop's lines per
// notch in SmallChange steps, whatever modifier is held.
void tst_Panview::wheelMovesTheBarUnderIt()
{
    QFETCH(bool, vertical);
    QFETCH(QList<QPoint>, turns);
    QFETCH(int, modifiers);
    QFETCH(int, linesPerNotch);
    QFETCH(int, smallChange);
    QFETCH(int, expected);
    createForm(Entry::File, fileBytes(QStringLiteral(SAMPLE_IMAGE)));
    const int desktopLines = QApplication::wheelScrollLines();
    QApplication::setWheelScrollLines(linesPerNotch);
    const auto restore = qScopeGuard([desktopLines] { QApplication::setWheelScrollLines(desktopLines); });
    TScrollBar* moved = vertical ? Form1->VertBar : Form1->HorzBar;
    TScrollBar* other = vertical ? Form1->HorzBar : Form1->VertBar;
    moved->SetSmallChange(smallChange);
    moved->SetPosition(50);
    QScrollBar* b = bar(moved);
    const QPoint at = subControl(moved, QStyle::SC_ScrollBarAddPage).center();
    for (const QPoint& turn : turns) {
        QWheelEvent wheel(QPointF(at), QPointF(b->mapToGlobal(at)), QPoint(), turn, Qt::NoButton,
            Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
        QApplication::sendEvent(b, &wheel);
    }
    QCOMPARE(moved->Position(), expected);
    QCOMPARE(vertical ? Form1->Image1->Top() : Form1->Image1->Left(), -expected);
    QCOMPARE(other->Position(), 0);
    QCOMPARE(m_program.errorBoxes(), QStringList());
}

// The bar the arrow keys move is framed, all round; the other is not.
void tst_Panview::focusedBarIsFramed()
{
    createForm(Entry::File, fileBytes(QStringLiteral(SAMPLE_IMAGE)));
    QVERIFY(Form1->VertBar->Focused());
    const QImage vertFocused = grabbed(Form1->VertBar);
    const QImage horzPlain = grabbed(Form1->HorzBar);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(Form1->HorzBar->Focused());
    const QImage vertPlain = grabbed(Form1->VertBar);
    const QImage horzFocused = grabbed(Form1->HorzBar);
    const QList<bool> allRound(4, true);
    QCOMPARE(differsOnEdges(vertFocused, vertPlain), allRound);
    QCOMPARE(differsOnEdges(horzFocused, horzPlain), allRound);

    // A click gives the focus, and the frame, as well.
    QTest::mouseClick(bar(Form1->VertBar), Qt::LeftButton, Qt::NoModifier,
        subControl(Form1->VertBar, QStyle::SC_ScrollBarAddLine).center());
    QVERIFY(Form1->VertBar->Focused());
    QCOMPARE(grabbed(Form1->HorzBar), horzPlain);
    Form1->VertBar->SetPosition(0);
    QCOMPARE(grabbed(Form1->VertBar), vertFocused);
}

// A maximum below the minimum or the page is refused and changes nothing; a
// new range that moves the position calls the change handler.
void tst_Panview::rangeRules()
{
    createForm(Entry::File, fileBytes(QStringLiteral(SAMPLE_IMAGE)));
    TScrollBar* vert = Form1->VertBar;
    vert->SetPosition(300);
    QCOMPARE(Form1->Image1->Top(), -300);
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, vert->SetMax(-1));
    vert->SetPageSize(20);
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, vert->SetMax(19));
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, vert->SetMin(384));
    QCOMPARE(vert->Min(), 0);
    QCOMPARE(vert->Max(), 383);
    QCOMPARE(vert->Position(), 300);
    vert->SetPageSize(0);

    vert->SetMax(200);
    QCOMPARE(vert->Position(), 200);
    QCOMPARE(Form1->Image1->Top(), -200);
    vert->SetPosition(1000);
    QCOMPARE(vert->Position(), 200);
    vert->SetMax(400);
    vert->SetMin(250);
    QCOMPARE(vert->Position(), 250);
    QCOMPARE(Form1->Image1->Top(), -250);
    QCOMPARE(m_program.errorBoxes(), QStringList());
}

void tst_Panview::failures_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<int>("vertMax");
    QTest::addColumn<int>("horzMax");

    const QString cannotOpen = u"Cannot open file \"%1\". %2."_s;
    const QString path = picturePath();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pattern(400, 300).save(&buffer, "PNG");

    QTest::newRow("missing") << Entry::Nothing << QByteArray() << cannotOpen.arg(path, u"No such file or directory"_s)
                             << QSize(105, 105) << 100 << 100;
    QTest::newRow("a folder") << Entry::Folder << QByteArray() << cannotOpen.arg(path, u"Is a directory"_s)
                              << QSize(105, 105) << 100 << 100;
    QTest::newRow("unreadable") << Entry::Socket << QByteArray() << cannotOpen.arg(path, u"No such device or address"_s)
                                << QSize(105, 105) << 100 << 100;
    // Opening a pipe would wait for a writer, reading a device might never
    // end.
    QTest::newRow("a named pipe") << Entry::Pipe << QByteArray() << cannotOpen.arg(path, u"Not a regular file"_s)
                                  << QSize(105, 105) << 100 << 100;
    QTest::newRow("a link to a device") << Entry::Device << QByteArray()
                                        << cannotOpen.arg(path, u"Not a regular file"_s) << QSize(105, 105) << 100
                                        << 100;
    QTest::newRow("empty") << Entry::File << QByteArray() << NotValid << QSize(105, 105) << 100 << 100;
    QTest::newRow("a PNG") << Entry::File << png << NotValid << QSize(105, 105) << 100 << 100;
    QTest::newRow("text") << Entry::File << "BM is how this text begins, like a bitmap."_ba << NotValid
                          << QSize(105, 105) << 100 << 100;
    QTest::newRow("truncated") << Entry::File << bitmapBytes(pattern(400, 300)).left(20000) << NotValid
                               << QSize(105, 105) << 100 << 100;
    QTest::newRow("lower than the frame") << Entry::File << bitmapBytes(pattern(400, FrameHeight - 1)) << OutOfRange
                                          << QSize(400, FrameHeight - 1) << 100 << 100;
    QTest::newRow("narrower than the frame") << Entry::File << bitmapBytes(pattern(FrameWidth - 1, 300)) << OutOfRange
                                             << QSize(FrameWidth - 1, 300) << 300 - FrameHeight << 100;
}

// Each failure shows one error box, the form then opens as far as the
// creation handler got, and the bars still move the picture's area.
void tst_Panview::failures()
{
    QFETCH(Entry, entry);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QSize, imageSize);
    QFETCH(int, vertMax);
    QFETCH(int, horzMax);
    createForm(entry, bytes);
    QCOMPARE(m_program.errorBoxes(), QStringList{error});
    QVERIFY(Form1->widget()->isVisible());
    QCOMPARE(QSize(Form1->Image1->Width(), Form1->Image1->Height()), imageSize);
    QCOMPARE(Form1->VertBar->Max(), vertMax);
    QCOMPARE(Form1->HorzBar->Max(), horzMax);
    QTest::keyClick(bar(Form1->VertBar), Qt::Key_End);
    QTest::keyClick(bar(Form1->HorzBar), Qt::Key_PageDown);
    QCOMPARE(Form1->Image1->Top(), -vertMax);
    QCOMPARE(Form1->Image1->Left(), -1);
    QCOMPARE(m_program.errorBoxes().size(), 1);
}

void tst_Panview::bmpSuite_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<int>("tolerance");
    const QDir suite(QStringLiteral(BMPSUITE_DIR));
    // The suite is test data kept beside the project (../shared/bmpsuite),
    // not in it; a checkout without it cannot run these rows.
    if (!suite.exists(u"g"_s))
        QSKIP("The BMP Suite was not found beside the project (../shared/bmpsuite)");

    struct Expected {
        QString reference;
        Shown shown = Shown::AsReference;
        // The most a channel may differ from the reference by.
        int tolerance = 0;
    };
    // The reference each good file is drawn as, where it is not the file's
    // own name; most share one.
    const QMap<QString, Expected> good = {
        {u"pal1wb"_s, {u"pal1"_s}},
        {u"pal4rle"_s, {u"pal4"_s}},
        {u"pal8-0"_s, {u"pal8"_s}},
        {u"pal8rle"_s, {u"pal8"_s}},
        {u"pal8topdown"_s, {u"pal8"_s}},
        // The file's pixels are not square; a picture is shown pixel for
        // pixel, which is the reference that ignores the density.
        {u"pal8nonsquare"_s, {u"pal8nonsquare-e"_s}},
        {u"pal8os2"_s, {u"pal8"_s}},
        {u"pal8v4"_s, {u"pal8"_s}},
        {u"pal8v5"_s, {u"pal8"_s}},
        {u"rgb16bfdef"_s, {u"rgb16"_s}},
        {u"rgb16-565pal"_s, {u"rgb16-565"_s}},
        {u"rgb24pal"_s, {u"rgb24"_s}},
        {u"rgb32"_s, {u"rgb24"_s}},
        {u"rgb32bf"_s, {u"rgb24"_s}},
        {u"rgb32bfdef"_s, {u"rgb24"_s}},
    };
    // Every questionable file, with the reference it is drawn as; a file
    // that is not drawn as its reference says why.
    const QMap<QString, Expected> questionable = {
        {u"pal1p1"_s, {u"pal1p1"_s}},
        {u"pal2"_s, {u"pal2"_s}},
        {u"pal2color"_s, {u"pal2color"_s}},
        // The suite draws skipped pixels three ways; here they take the
        // palette's first colour.
        {u"pal4rletrns"_s, {u"pal4rletrns-0"_s}},
        {u"pal4rlecut"_s, {u"pal4rlecut-0"_s}},
        {u"pal8rletrns"_s, {u"pal8rletrns-0"_s}},
        {u"pal8rlecut"_s, {u"pal8rlecut-0"_s}},
        {u"pal8offs"_s, {u"pal8"_s}},
        {u"pal8oversizepal"_s, {u"pal8"_s}},
        {u"pal8os2-sz"_s, {u"pal8"_s}},
        {u"pal8os2-hs"_s, {u"pal8"_s}},
        {u"pal8os2sp"_s, {u"pal8"_s}},
        {u"pal8os2v2"_s, {u"pal8"_s}},
        {u"pal8os2v2-16"_s, {u"pal8"_s}},
        {u"pal8os2v2-sz"_s, {u"pal8"_s}},
        {u"pal8os2v2-40sz"_s, {u"pal8"_s}},
        {u"rgb24rle24"_s, {u"pal8"_s}},
        // Huffman 1D is a fax coding, which is not read.
        {u"pal1huffmsb"_s, {QString(), Shown::NotAtAll}},
        // The unused bit of a 16-bit pixel is not an alpha channel.
        {u"rgb16faketrns"_s, {u"rgb16"_s}},
        {u"rgb16-231"_s, {u"rgb16-231"_s}},
        {u"rgb16-3103"_s, {u"rgb16-3103"_s}},
        {u"rgba16-4444"_s, {u"rgba16-4444"_s}},
        {u"rgba16-5551"_s, {u"rgba16-5551"_s}},
        {u"rgba16-1924"_s, {u"rgba16-1924"_s}},
        {u"rgb24largepal"_s, {u"rgb24"_s}},
        {u"rgb24prof"_s, {u"rgb24"_s}},
        // Colour profiles are not applied, and this one is there to
        // exchange the file's red and green.
        {u"rgb24prof2"_s, {u"rgb24"_s, Shown::WithRedAndGreenSwapped}},
        {u"rgb24lprof"_s, {u"rgb24"_s}},
        // A bitmap that holds a JPEG or PNG picture is meant for a printer,
        // and is not read.
        {u"rgb24jpeg"_s, {QString(), Shown::NotAtAll}},
        {u"rgb24png"_s, {QString(), Shown::NotAtAll}},
        {u"rgb32h52"_s, {u"rgb24"_s}},
        {u"rgb32-xbgr"_s, {u"rgb24"_s}},
        // The unused byte of a 32-bit pixel is not an alpha channel.
        {u"rgb32fakealpha"_s, {u"rgb24"_s}},
        // An 11-bit channel is rounded to the nearest 8-bit value, where
        // the reference rounds some of them down.
        {u"rgb32-111110"_s, {u"rgb24"_s, Shown::AsReference, 1}},
        {u"rgb32-7187"_s, {u"rgb32-7187"_s}},
        {u"rgba32-1"_s, {u"rgba32"_s}},
        {u"rgba32-2"_s, {u"rgba32"_s}},
        {u"rgba32-1010102"_s, {u"rgba32-1010102"_s}},
        {u"rgba32-81284"_s, {u"rgba32-81284"_s}},
        {u"rgba32-61754"_s, {u"rgba32-61754"_s}},
        {u"rgba32abf"_s, {u"rgba32"_s}},
        {u"rgba32h56"_s, {u"rgba32"_s}},
        // Linear light turned into sRGB rounds some values the other way.
        {u"rgba64"_s, {u"rgba32"_s, Shown::AsReference, 1}},
    };
    // A bad file has no reference, apart from this one of what its
    // missing channel means.
    const QMap<QString, Expected> bad = {{u"rgb16-880"_s, {u"rgb16-880"_s}}};

    for (const QString& folder : {u"g"_s, u"q"_s, u"b"_s}) {
        for (const QFileInfo& info : QDir(suite.filePath(folder)).entryInfoList({u"*.bmp"_s}, QDir::Files)) {
            const QString name = info.baseName();
            Expected expected;
            if (folder == u"g"_s)
                expected = good.value(name, {name});
            else if (folder == u"q"_s)
                expected = questionable.value(name, {u"missing from the table"_s});
            else
                expected = bad.value(name);
            const QString reference = expected.reference.isEmpty()
                ? QString()
                : suite.filePath(u"html/"_s + expected.reference + u".png"_s);
            QTest::newRow(qPrintable(folder + u'/' + info.fileName()))
                << info.filePath() << reference << expected.shown << expected.tolerance;
        }
    }
}

// Every good and questionable file shows the pixels of its reference or is
// refused as not valid, as the table says. Every bad file shows as a
// picture or is refused as not valid, and nothing else happens. All of them
// are lower than the frame, so a picture that loads is followed by the
// vertical bar's refusal. A file loaded again gives the same pixels.
void tst_Panview::bmpSuite()
{
    QFETCH(QString, file);
    QFETCH(QString, reference);
    QFETCH(Shown, shown);
    QFETCH(int, tolerance);
    createForm(Entry::File, fileBytes(file));
    QCOMPARE(m_program.errorBoxes().size(), 1);
    if (shown == Shown::NotAtAll) {
        QCOMPARE(m_program.errorBoxes().first(), NotValid);
        return;
    }
    if (m_program.errorBoxes().first() == NotValid && reference.isEmpty()) {
        QCOMPARE(QSize(Form1->Image1->Width(), Form1->Image1->Height()), QSize(105, 105));
        return;
    }
    QCOMPARE(m_program.errorBoxes().first(), OutOfRange);
    const QImage picture = Form1->Image1->Picture()->image();
    QCOMPARE(QSize(Form1->Image1->Width(), Form1->Image1->Height()), picture.size());
    QCOMPARE(grabbed(Form1->Image1).size(), picture.size());
    // The heap is used and freed before the second load, so that a pixel
    // left unwritten would show.
    QImage(picture.size(), QImage::Format_ARGB32).fill(0xA5A5A5A5u);
    TPicture again;
    again.LoadFromFile(file);
    QVERIFY(again.image() == picture);
    if (reference.isEmpty())
        return;

    QImage expected(reference);
    QVERIFY(!expected.isNull());
    if (shown == Shown::WithRedAndGreenSwapped)
        expected = redAndGreenSwapped(expected);
    QString difference = firstDifference(picture, expected, tolerance);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // What shows on the screen is the picture over the panel; an opaque one
    // is its own pixels.
    if (opaque(expected)) {
        difference = firstDifference(grabbed(Form1->Image1), expected, tolerance);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

// The bars tell their value and range; the panel and the picture their
// place. None is announced by its component name.
void tst_Panview::accessibility()
{
    createForm(Entry::File, fileBytes(QStringLiteral(SAMPLE_IMAGE)));
    const QList<std::pair<TScrollBar*, int>> bars = {{Form1->VertBar, 383}, {Form1->HorzBar, 503}};
    for (const auto& [control, max] : bars) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control->widget());
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::ScrollBar);
        QVERIFY(!face->text(QAccessible::Name).contains(control->Name()));
        QAccessibleValueInterface* value = face->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), max);
        QTest::keyClick(control->widget(), Qt::Key_End);
        QCOMPARE(value->currentValue().toInt(), max);
    }
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(Form1->Panel1->widget());
    QVERIFY(panel);
    QCOMPARE(panel->rect(), QRect(Form1->Panel1->widget()->mapToGlobal(QPoint(0, 0)), QSize(FrameWidth, FrameHeight)));
    QVERIFY(!panel->text(QAccessible::Name).contains(u"Panel1"_s));
    QAccessibleInterface* image = QAccessible::queryAccessibleInterface(Form1->Image1->widget());
    QVERIFY(image);
    QCOMPARE(image->role(), QAccessible::Graphic);
    QCOMPARE(image->rect(), QRect(Form1->Panel1->widget()->mapToGlobal(QPoint(-503, -383)), QSize(800, 600)));
    QVERIFY(!image->text(QAccessible::Name).contains(u"Image1"_s));
}

void tst_Panview::accessibleNames_data()
{
    AccessibleNames::addColumns();
    QTest::newRow("Form1") << u"Form1"_s << QAccessible::Window << u"Компонент TScrollBar"_s;
    QTest::newRow("VertBar") << u"VertBar"_s << QAccessible::ScrollBar << u"Вертикальная полоса прокрутки"_s;
    QTest::newRow("HorzBar") << u"HorzBar"_s << QAccessible::ScrollBar << u"Горизонтальная полоса прокрутки"_s;
    QTest::newRow("Panel1") << u"Panel1"_s << QAccessible::Pane << u"Панель"_s;
    QTest::newRow("Image1") << u"Image1"_s << QAccessible::Graphic << u"Рисунок"_s;
}

void tst_Panview::accessibleNames()
{
    createForm(Entry::File, fileBytes(QStringLiteral(SAMPLE_IMAGE)));
    AccessibleNames::verifyRow(Form1);
}

QTEST_MAIN(tst_Panview)
#include "tst_panview.moc"
