#pragma once

#include <QByteArrayView>
#include <QString>

// The now-playing title a radio stream sends in its metadata, made fit for a status line and the
// desktop's media controls. The text comes from whoever runs the stream: it may be in a legacy
// Chinese encoding, carry control or direction characters that would garble or reorder the text
// around it, or be long enough to push everything else off the line.
namespace streamtitle {

// Longest title kept, in user-perceived characters; a longer one is cut and ends in "…".
inline constexpr int MaxLength = 120;

// UTF-8 where the bytes are valid UTF-8, else GB18030, else Windows-1252. Control characters,
// direction marks, embeddings, overrides and isolates are removed; line breaks and tabs become
// spaces, runs of spaces one space; a text without a letter, digit or symbol (" - ") is empty.
QString fromNetwork(QByteArrayView raw);

} // namespace streamtitle
