/*
 * Stores each message box and opened URL; openExternal answers with openSucceeds.
 */
#include "RecordingHost.h"

void RecordingHost::messageBox(const QString& text, Icon icon, const QString& caption)
{
    boxes.push_back(Box{text, icon, caption});
}

bool RecordingHost::openExternal(const QUrl& url)
{
    opened.push_back(url);
    return openSucceeds;
}
