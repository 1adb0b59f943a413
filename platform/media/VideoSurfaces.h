#pragma once

#include <QObject>

#include <memory>

class VideoSurfaceNotifier : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void frameRendered();
};

// Common face of the two surfaces the engine can draw into. The engine fits each picture into
// the surface keeping the picture's shape; the surface shows black wherever no picture is.
class VideoSurface
{
public:
    virtual ~VideoSurface() = default;
    VideoSurfaceNotifier* notifier() { return &m_notifier; }
    // Black until the engine has a new picture: when playback stops or fails, and when a new
    // stream opens (it may have no picture at all), nothing of the old one may stay on screen.
    virtual void clearPicture() = 0;

protected:
    VideoSurfaceNotifier m_notifier;
};
