// mkseeds writes, at build time, the seeds of the fuzz targets that are too
// large to keep in the source tree or follow the limits of the code:
//
//   mkseeds form [--json] <Unit1.json> <picture.bmp> <folder> <large folder>
//       variants of a program's description, compiled as the build compiles
//       it for the run-time reader (with --json, as JSON text for the
//       compiler): nested up to the reader's depth limit, one level past it
//       and past Qt's own; one byte larger than the size limit; and, when
//       the form has a component with a picture, that picture set to
//       <picture.bmp> (in JSON once as lines of base64 and once as one
//       string). The compiled variants past a limit are written as CBOR
//       directly, since the compiler refuses them.
//   mkseeds picture <folder> <large folder>
//       bitmaps whose headers claim a decoded picture just past the
//       picture's allocation limit, with as many bytes of data as such a
//       picture needs to be believed
//
// The limits are the reader's and the picture's own constants, so that the
// seeds stay at the limits when those change. A seed larger than the 1 MiB
// libFuzzer takes goes into the large folder, which only the coverage
// measure reads: fuzzed, an input of 16 MiB takes a hundred times as long
// as a description, and libFuzzer would cross it with the others into more
// of its size.

#include "forms/FormCompiler.h"
#include "forms/FormReader.h"
#include "forms/TForm.h"
#include "graphics/TPicture.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QSaveFile>
#include <QtEndian>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Qt's JSON and CBOR readers refuse anything nested deeper than this.
constexpr int QtJsonDepthLimit = 1024;
constexpr int QtCborDepthLimit = 1024;

// The largest input libFuzzer takes unless told otherwise.
constexpr qsizetype FuzzerInputLimit = 1024 * 1024;

QString seedFolder;
QString largeSeedFolder;

bool write(const QString& name, const QByteArray& bytes)
{
    const QString& folder = bytes.size() > FuzzerInputLimit ? largeSeedFolder : seedFolder;
    QSaveFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "mkseeds: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

// The description with one more child of its root: lists nested so that the
// whole text nests `depth` levels, the root counted as 1.
QByteArray nested(QJsonObject root, int depth)
{
    static const QByteArray marker = "\"nested lists\"";
    QJsonArray children = root.value(u"children").toArray();
    children.append(QString::fromLatin1(marker.mid(1, marker.size() - 2)));
    root.insert(u"children", children);
    // The root is level 1 and its list of children level 2.
    const int lists = depth - 2;
    QByteArray text = QJsonDocument(root).toJson();
    text.replace(marker, QByteArray(lists, '[') + QByteArray(lists, ']'));
    return text;
}

// Sets the picture of every component whose class has one, children
// included, to `data`.
void setPictures(QJsonObject& node, const QJsonValue& data)
{
    const QMetaObject* metaObject = FindComponentClass(node.value(u"class").toString());
    if (metaObject && metaObject->indexOfProperty("Picture") >= 0) {
        QJsonObject properties = node.value(u"properties").toObject();
        properties.insert(u"Picture", QJsonObject{{u"Data"_s, data}});
        node.insert(u"properties", properties);
    }
    QJsonArray children = node.value(u"children").toArray();
    for (qsizetype i = 0; i < children.size(); ++i) {
        QJsonObject child = children.at(i).toObject();
        setPictures(child, data);
        children.replace(i, child);
    }
    if (!children.isEmpty())
        node.insert(u"children", children);
}

// The description with one more child of its root, lists nested so that
// the whole tree nests `depth` levels, as CBOR.
QByteArray nestedCbor(const QJsonObject& root, int depth)
{
    QCborValue lists = QCborArray();
    for (int level = 4; level <= depth; ++level)
        lists = QCborArray{lists};
    QCborMap tree = QCborValue::fromJsonValue(root).toMap();
    QCborArray children = tree.value(u"children"_s).toArray();
    children.append(lists);
    tree.insert(u"children"_s, children);
    return QCborValue(tree).toCbor();
}

// The description compiled as the build compiles it, the root's settings
// typed by the layer's form.
QByteArray compiled(const QByteArray& json)
{
    return CompileForm(json, &TForm::staticMetaObject);
}

int compiledFormSeeds(const QByteArray& text, const QJsonObject& root, const QByteArray& picture)
{
    QByteArray oversize = compiled(text);
    oversize.append(MaxDescriptionSize + 1 - oversize.size(), '\0');
    bool written = write(u"nest-limit.cbor"_s, compiled(nested(root, MaxDescriptionDepth)))
        && write(u"nest-past-limit.cbor"_s, nestedCbor(root, MaxDescriptionDepth + 1))
        && write(u"nest-past-qt-limit.cbor"_s, nestedCbor(root, QtCborDepthLimit + 1))
        && write(u"size-past-limit.cbor"_s, oversize);
    QJsonObject withPicture = root;
    setPictures(withPicture, QString::fromLatin1(picture.toBase64()));
    if (written && withPicture != root)
        written = write(u"picture.cbor"_s, compiled(QJsonDocument(withPicture).toJson()));
    return written ? 0 : 1;
}

int formSeeds(const QString& descriptionFile, const QString& pictureFile, bool json)
{
    QFile description(descriptionFile);
    QFile picture(pictureFile);
    if (!description.open(QIODevice::ReadOnly) || !picture.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mkseeds: cannot read %s or %s\n", qPrintable(descriptionFile), qPrintable(pictureFile));
        return 1;
    }
    const QByteArray text = description.readAll();
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    if (root.isEmpty()) {
        std::fprintf(stderr, "mkseeds: %s is not a description\n", qPrintable(descriptionFile));
        return 1;
    }
    if (!json) {
        try {
            return compiledFormSeeds(text, root, picture.readAll());
        } catch (const EReadError& error) {
            std::fprintf(stderr, "mkseeds: %s\n", qPrintable(error.Message()));
            return 1;
        }
    }
    QByteArray oversize = text;
    oversize.append(MaxDescriptionSize + 1 - text.size(), ' ');
    bool written = write(u"nest-limit.json"_s, nested(root, MaxDescriptionDepth))
        && write(u"nest-past-limit.json"_s, nested(root, MaxDescriptionDepth + 1))
        && write(u"nest-past-json-limit.json"_s, nested(root, QtJsonDepthLimit + 1))
        && write(u"size-past-limit.json"_s, oversize);

    const QByteArray base64 = picture.readAll().toBase64();
    QJsonArray lines;
    for (qsizetype at = 0; at < base64.size(); at += 76)
        lines.append(QString::fromLatin1(base64.mid(at, 76)));
    QJsonObject withLines = root;
    setPictures(withLines, lines);
    if (written && withLines != root) {
        QJsonObject withString = root;
        setPictures(withString, QString::fromLatin1(base64));
        written = write(u"picture-lines.json"_s, QJsonDocument(withLines).toJson())
            && write(u"picture-string.json"_s, QJsonDocument(withString).toJson());
    }
    return written ? 0 : 1;
}

// A bitmap file of `width` x `height` pixels of `bitCount` bits, compressed
// as `compression` says, with the least data a run-length encoding of that
// many pixels takes: two bytes for every 255.
QByteArray runLengthBitmap(qint32 width, qint32 height, quint16 bitCount, quint32 compression)
{
    constexpr int FileHeaderSize = 14;
    constexpr int InfoHeaderSize = 40;
    const qint64 pixels = qint64(width) * qAbs(height);
    const qint64 dataSize = (pixels + 254) / 255 * 2;
    QByteArray bytes(FileHeaderSize + InfoHeaderSize + dataSize, '\0');
    char* at = bytes.data();
    at[0] = 'B';
    at[1] = 'M';
    qToLittleEndian<quint32>(quint32(bytes.size()), at + 2);
    qToLittleEndian<quint32>(FileHeaderSize + InfoHeaderSize, at + 10);
    qToLittleEndian<quint32>(InfoHeaderSize, at + 14);
    qToLittleEndian<qint32>(width, at + 18);
    qToLittleEndian<qint32>(height, at + 22);
    qToLittleEndian<quint16>(1, at + 26);
    qToLittleEndian<quint16>(bitCount, at + 28);
    qToLittleEndian<quint32>(compression, at + 30);
    qToLittleEndian<quint32>(quint32(dataSize), at + 34);
    // The data is all ends of lines.
    return bytes;
}

int pictureSeeds()
{
    constexpr quint32 Rle8 = 1;
    const qint64 limit = qint64(TPicture::DefaultAllocationLimitMiB) * 1024 * 1024;
    // Pictures 8192 pixels high and one pixel wider than the limit admits,
    // every picture being decoded to 4 bytes a pixel: of 8 bits a pixel,
    // stored from the bottom up and from the top down, and one whose header
    // says 32 bits a pixel and run-length encoding.
    constexpr qint32 Height = 8192;
    const qint32 widthPast = qint32(limit / Height / 4 + 1);
    const bool written = write(u"too-large-rle8.bmp"_s, runLengthBitmap(widthPast, Height, 8, Rle8))
        && write(u"too-large-rle8-top-down.bmp"_s, runLengthBitmap(widthPast, -Height, 8, Rle8))
        && write(u"too-large-32-bit-rle8.bmp"_s, runLengthBitmap(widthPast, Height, 32, Rle8));
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    const bool json = arguments.removeOne(u"--json"_s);
    if (arguments.size() == 5 && arguments.at(0) == u"form") {
        seedFolder = arguments.at(3);
        largeSeedFolder = arguments.at(4);
        return formSeeds(arguments.at(1), arguments.at(2), json);
    }
    if (arguments.size() == 3 && arguments.at(0) == u"picture") {
        seedFolder = arguments.at(1);
        largeSeedFolder = arguments.at(2);
        return pictureSeeds();
    }
    std::fprintf(stderr,
        "usage: mkseeds form [--json] <Unit1.json> <picture.bmp> <folder> <large folder>\n"
        "       mkseeds picture <folder> <large folder>\n");
    return 2;
}
