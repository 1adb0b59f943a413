/*
 * A desktop double that records each request in public lists and a counter and answers from flags
 * a test sets beforehand. failStart() records its reason and also counts as an end, so
 * programEnding() turns true after either failStart() or endProgram().
 */
#pragma once

#include "HostServices.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// Records what the windows ask of the desktop.
class RecordingHost : public HostServices
{
public:
    struct Box
    {
        QString text;
        Icon icon;
        QString caption;
    };

    void messageBox(const QString& text, Icon icon, const QString& caption) override;
    bool openExternal(const QUrl& url) override;
    void endProgram() override { ++endCalls; }
    bool programEnding() const override { return endCalls > 0; }
    void failStart(const QString& reason) override
    {
        startFailures.push_back(reason);
        ++endCalls;
    }
    bool previousInstanceRunning() const override { return previousInstance; }

    bool previousInstance = false;
    bool openSucceeds = true;
    int endCalls = 0;
    QList<Box> boxes;
    QList<QUrl> opened;
    QStringList startFailures;
};
