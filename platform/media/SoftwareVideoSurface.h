#pragma once

#include "VideoSurfaces.h"

#include <QImage>
#include <QWidget>

#include <memory>

#include <vector>

class MpvCore;
class MpvRenderContext;

// The engine renders each new frame into an image at the widget's device-pixel size, the picture
// fitted inside with black bars; the widget paints that image. No GL involved.
class SoftwareVideoSurface : public QWidget, public VideoSurface
{
    Q_OBJECT
public:
    SoftwareVideoSurface(std::shared_ptr<MpvCore> core, QWidget* parent);
    ~SoftwareVideoSurface() override;

    void clearPicture() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Render { NewFrame, Redraw };
    void renderFrame(Render why);

    std::unique_ptr<MpvRenderContext> m_context;
    std::vector<unsigned char> m_pixels;
    QImage m_frame;
};
