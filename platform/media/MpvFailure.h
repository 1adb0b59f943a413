#pragma once

#include "PlaybackStatus.h"

#include <QStringList>

// Why an open failed, told from facts the engine left: the error its end-of-file event carried,
// the HTTP status a server answered, and the errno or library message of a failed connect. Log
// lines repeat the address (ports, paths, host names full of digits and words), so every line is
// read only in the fixed forms the engine writes, with addresses taken out first.
struct MpvFailureFacts
{
    int endError = 0;       // the end-of-file event's error code (an mpv error)
    bool endOfFile = false; // the source ended before anything played
    QStringList log;        // "prefix: text" lines of the attempt, oldest first
    qint64 elapsedMs = 0;   // from the start of the attempt to its end
};

struct MpvFailure
{
    PlaybackFailure failure = PlaybackFailure::Other;
    int httpStatus = 0; // the server's definite answer, when it gave one
};

MpvFailure mpvFailure(const MpvFailureFacts& facts);
