#include "graphics/TFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>

#include <QFontMetrics>
#include <algorithm>

#include <cmath>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

constexpr int PixelsPerInch = 96;

enum class FaceKind { Sans, Serif, Mono };

struct KnownFace {
    QLatin1StringView name;
    FaceKind kind;
    // A face with the same metrics, where one is commonly installed.
    QLatin1StringView twin;
};

// Faces that forms name and what they are. A face not listed is taken for
// a sans one, the kind of every standard face of a dialog.
constexpr KnownFace KnownFaces[] = {
    {"Courier New"_L1, FaceKind::Mono, "Liberation Mono"_L1},
    {"Courier"_L1, FaceKind::Mono, "Liberation Mono"_L1},
    {"Lucida Console"_L1, FaceKind::Mono, {}},
    {"Consolas"_L1, FaceKind::Mono, {}},
    {"Fixedsys"_L1, FaceKind::Mono, {}},
    {"Terminal"_L1, FaceKind::Mono, {}},
    {"Times New Roman"_L1, FaceKind::Serif, "Liberation Serif"_L1},
    {"Times"_L1, FaceKind::Serif, "Liberation Serif"_L1},
    {"MS Serif"_L1, FaceKind::Serif, {}},
    {"Georgia"_L1, FaceKind::Serif, {}},
    {"Arial"_L1, FaceKind::Sans, "Liberation Sans"_L1},
    {"Helvetica"_L1, FaceKind::Sans, "Liberation Sans"_L1},
};

// The faces of each kind to fall back to, the most common first; all of
// them cover Cyrillic.
QList<QLatin1StringView> fallbackFaces(FaceKind kind)
{
    switch (kind) {
    case FaceKind::Mono: return {"DejaVu Sans Mono"_L1, "Liberation Mono"_L1, "Noto Sans Mono"_L1, "FreeMono"_L1};
    case FaceKind::Serif: return {"DejaVu Serif"_L1, "Liberation Serif"_L1, "Noto Serif"_L1, "FreeSerif"_L1};
    case FaceKind::Sans: break;
    }
    return {"DejaVu Sans"_L1, "Liberation Sans"_L1, "Noto Sans"_L1, "FreeSans"_L1};
}

// The families looked up so far, by face name.
QHash<QString, QStringList>& familyCache()
{
    static QHash<QString, QStringList> cache;
    return cache;
}

// The installed faces of the kind to fall back to, best first: a face
// with the same metrics, then the common ones of its kind; lacking all of
// them, a monospaced face is still told by its pitch.
QStringList installedFallbacks(FaceKind kind, QLatin1StringView twin)
{
    const QStringList installed = QFontDatabase::families();
    QList<QLatin1StringView> candidates = fallbackFaces(kind);
    if (!twin.isEmpty())
        candidates.prepend(twin);
    QStringList faces;
    for (QLatin1StringView candidate : std::as_const(candidates)) {
        if (!faces.contains(candidate) && installed.contains(candidate, Qt::CaseInsensitive))
            faces.append(candidate);
    }
    if (faces.isEmpty() && kind == FaceKind::Mono) {
        const auto fixed = std::find_if(installed.begin(), installed.end(),
            [](const QString& family) { return QFontDatabase::isFixedPitch(family); });
        if (fixed != installed.end())
            faces.append(*fixed);
    }
    return faces;
}

// The families to ask Qt for, in order, for a face of that name, decided
// once per name from `font`, which names that face alone. A face the
// machine lacks is followed by installed ones of its kind: Qt tries a
// font's families before it asks the font configuration, which without its
// alias rules would offer any face at all (a serif for "Courier New").
//
// Where Qt, given the name alone, already draws with the face this list
// would lead to, the name stays alone: every further family makes Qt look
// up the faces to fall back to for it too, at about two and a half million
// instructions a look-up and script, at every start-up. What Qt makes of the
// name is asked first, as the font loaded for it is the one drawn with
// anyway; whether the font configuration knows the name by an alias, which
// costs as much again, is asked only where the two differ.
const QStringList& familiesFor(const QString& name, FaceKind kind, QLatin1StringView twin, const QFont& font)
{
    QHash<QString, QStringList>& cache = familyCache();
    auto it = cache.find(name);
    if (it != cache.end())
        return *it;
    QStringList families{name};
    const QString drawn = QFontInfo(font).family();
    if (drawn.compare(name, Qt::CaseInsensitive) != 0) {
        const QStringList fallbacks = installedFallbacks(kind, twin);
        const bool sameFace = !fallbacks.isEmpty() && drawn.compare(fallbacks.first(), Qt::CaseInsensitive) == 0;
        if (!sameFace && !QFontDatabase::hasFamily(name))
            families.append(fallbacks);
    }
    return *cache.insert(name, families);
}

// Qt sizes a font by its character height; a cell also holds the internal
// leading above the characters. This is the largest character height whose
// cell fits in `cell` pixels. The cell grows with the character height, so
// a search halving the range from an estimate finds it in a few steps,
// however far the estimate is off: at sizes far beyond any screen Qt's
// metrics stop growing in proportion.
int pixelSizeForCell(QFont font, int cell)
{
    const auto fits = [&font, cell](int pixelSize) {
        font.setPixelSize(pixelSize);
        return QFontMetrics(font).height() <= cell;
    };
    font.setPixelSize(cell);
    const int first = QFontMetrics(font).height();
    const int estimate = std::clamp(int(std::lround(double(cell) * cell / std::max(1, first))), 1, cell);
    // The answer lies in [low, high]: low fits (or is 1), high + 1 does not
    // (or high is the cell).
    int low = 1;
    int high = cell;
    if (fits(estimate)) {
        low = estimate;
        if (estimate < cell && !fits(estimate + 1))
            return estimate;
    } else {
        high = estimate - 1;
    }
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return std::max(1, low);
}

} // namespace

TFont::TFont(QObject* parent)
    : TPersistent(parent)
    , m_name(u"MS Sans Serif"_s)
{
}

template <class T>
void TFont::update(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void TFont::SetCharset(TFontCharset value)
{
    update(m_charset, value);
}
void TFont::SetColor(TColor value)
{
    update(m_color, value);
}
void TFont::SetHeight(int value)
{
    update(m_height, Platform::FontHeightRange.clamp(value));
}
void TFont::SetName(const QString& value)
{
    update(m_name, value);
}
void TFont::SetStyle(TFontStyles value)
{
    update(m_style, value);
}

int TFont::Size() const
{
    return int(std::lround(-m_height * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int points)
{
    SetHeight(-int(std::lround(PointSizeRange.clamp(points) * double(PixelsPerInch) / 72.0)));
}

std::optional<Platform::IntRange> TFont::propertyRange(const char* name) const
{
    const std::string_view property(name);
    if (property == "Height")
        return Platform::FontHeightRange;
    if (property == "Size")
        return PointSizeRange;
    return TPersistent::propertyRange(name);
}

void TFont::Assign(const TFont& other)
{
    if (*this == other)
        return;
    m_charset = other.m_charset;
    m_color = other.m_color;
    m_height = other.m_height;
    m_name = other.m_name;
    m_style = other.m_style;
    emit changed();
}

QFont TFont::ToQFont() const
{
    return toQFont(true, nullptr);
}

QFont TFont::toQFontWithoutLookup(bool* complete) const
{
    return toQFont(false, complete);
}

QFont TFont::toQFont(bool lookUp, bool* complete) const
{
    FaceKind kind = FaceKind::Sans;
    QLatin1StringView twin;
    for (const KnownFace& face : KnownFaces) {
        if (m_name.compare(face.name, Qt::CaseInsensitive) == 0) {
            kind = face.kind;
            twin = face.twin;
            break;
        }
    }
    QFont font;
    font.setFamilies({m_name});
    font.setStyleHint(kind == FaceKind::Mono ? QFont::TypeWriter
            : kind == FaceKind::Serif        ? QFont::Serif
                                             : QFont::SansSerif);
    font.setPixelSize(std::max(1, std::abs(m_height)));
    font.setBold(m_style.testFlag(fsBold));
    font.setItalic(m_style.testFlag(fsItalic));
    font.setUnderline(m_style.testFlag(fsUnderline));
    font.setStrikeOut(m_style.testFlag(fsStrikeOut));
    // A cell height is measured, which needs the font configuration anyway.
    const QStringList* known = lookUp || m_height > 0 ? &familiesFor(m_name, kind, twin, font) : nullptr;
    if (!known) {
        const auto cached = familyCache().constFind(m_name);
        if (cached != familyCache().cend())
            known = &*cached;
    }
    if (complete)
        *complete = known != nullptr;
    if (known && known->size() > 1)
        font.setFamilies(*known);
    if (m_height > 0)
        font.setPixelSize(pixelSizeForCell(font, m_height));
    return font;
}

bool operator==(const TFont& a, const TFont& b)
{
    return a.m_charset == b.m_charset && a.m_color == b.m_color && a.m_height == b.m_height && a.m_name == b.m_name
        && a.m_style == b.m_style;
}
