#include "StreamTitle.h"

#include <QList>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace streamtitle {

namespace {

// Nothing longer is looked at: metadata blocks are at most 4080 bytes by the wire format anyway.
constexpr qsizetype kMaxInputBytes = 4096;

// The first bytes up to the cap, ending before a UTF-8 sequence the cap would cut in two.
QByteArrayView head(QByteArrayView raw)
{
    if (raw.size() <= kMaxInputBytes)
        return raw;
    qsizetype end = kMaxInputBytes;
    while (end > 0 && (uchar(raw[end]) & 0xC0) == 0x80)
        --end;
    return raw.first(end);
}

QString decode(QByteArrayView raw)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
    if (gb.isValid()) {
        text = gb.decode(raw);
        if (!gb.hasError())
            return text;
    }
    QStringDecoder western("windows-1252", QStringConverter::Flag::Stateless);
    if (western.isValid())
        return western.decode(raw);
    return QString::fromLatin1(raw.data(), raw.size());
}

// Characters that change how the text around them is ordered or shown, rather than being text.
bool isDirectionOrFormatControl(char32_t c)
{
    return c == 0x061C                      // Arabic letter mark
           || c == 0x200E || c == 0x200F    // left-to-right and right-to-left marks
           || (c >= 0x202A && c <= 0x202E)  // embeddings, overrides, pop
           || (c >= 0x2066 && c <= 0x2069)  // isolates
           || c == 0xFEFF                   // byte order mark / zero-width no-break space
           || (c >= 0xFFF9 && c <= 0xFFFB); // interlinear annotation
}

bool isBreakingSpace(char32_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

} // namespace

QString fromNetwork(QByteArrayView raw)
{
    const QString decoded = decode(head(raw));

    QString text;
    text.reserve(decoded.size());
    bool pendingSpace = false;
    bool meaningful = false;
    const QList<uint> points = decoded.toUcs4();
    for (const char32_t c : points) {
        const QChar::Category category = QChar::category(c);
        if (isBreakingSpace(c) || category == QChar::Separator_Space) {
            pendingSpace = !text.isEmpty();
            continue;
        }
        // Controls (C0, DEL, C1), noncharacters and the direction controls.
        if (category == QChar::Other_Control || QChar::isNonCharacter(c) || isDirectionOrFormatControl(c))
            continue;
        if (pendingSpace)
            text += u' ';
        pendingSpace = false;
        text += QString::fromUcs4(&c, 1);
        meaningful |= QChar::isLetterOrNumber(c) || (category >= QChar::Symbol_Math && category <= QChar::Symbol_Other);
    }
    if (!meaningful)
        return {};

    // Cut between user-perceived characters, never inside a surrogate pair or a combining sequence.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (++count == MaxLength && graphemes.position() < text.size()) {
            text.truncate(graphemes.position());
            return text.trimmed() + QChar(0x2026);
        }
    }
    return text;
}

} // namespace streamtitle
