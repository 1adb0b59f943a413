#pragma once

#include "FakePlaybackEngine.h"
#include "VideoOutput.h"
#include "VideoSurfaces.h"

#include <QPointer>
#include <QWidget>

// A picture surface that counts how often it was told to show black.
class FakeVideoSurface : public QWidget, public VideoSurface
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    void clearPicture() override { ++clears; }
    int clears = 0;
};

// A recording engine that also hands out a plain widget as its picture surface.
class FakeVideoEngine : public FakePlaybackEngine, public VideoOutput
{
    Q_OBJECT
public:
    QWidget* createVideoSurface(QWidget* parent) override
    {
        surface = new FakeVideoSurface(parent);
        return surface;
    }
    QPointer<FakeVideoSurface> surface;
};

// Makes FakeVideoEngines for media-player controls (factory()) and keeps track of them.
class FakeEngines
{
public:
    // The engines must not outlive this object.
    PlaybackEngineFactory factory();
    FakeVideoEngine* last() const { return made.isEmpty() ? nullptr : made.last().data(); }
    QList<QPointer<FakeVideoEngine>> made;
};
