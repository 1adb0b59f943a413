#include "SoftwareVideoSurface.h"

#include "MpvRenderContext.h"

#include <mpv/render.h>

#include <QPainter>
#include <QPaintEvent>

SoftwareVideoSurface::SoftwareVideoSurface(std::shared_ptr<MpvCore> core, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    m_context = std::make_unique<MpvRenderContext>(std::move(core), params, [this] { renderFrame(Render::NewFrame); });
}

SoftwareVideoSurface::~SoftwareVideoSurface() = default;

void SoftwareVideoSurface::clearPicture()
{
    m_frame = QImage();
    update();
}

void SoftwareVideoSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picture is fitted at render time: a new size needs a new rendering, or the old image
    // would be stretched to it (a paused picture gets no new frame).
    renderFrame(Render::Redraw);
}

void SoftwareVideoSurface::renderFrame(Render why)
{
    if (!*m_context)
        return;
    if (why == Render::NewFrame) {
        if (!(mpv_render_context_update(m_context->get()) & MPV_RENDER_UPDATE_FRAME))
            return;
    } else if (m_frame.isNull()) {
        return; // nothing shown: stays black
    }
    const qreal dpr = devicePixelRatioF();
    int size[2] = {qMax(1, qRound(width() * dpr)), qMax(1, qRound(height() * dpr))};
    // The renderer wants rows aligned to 64 bytes.
    size_t stride = (size_t(size[0]) * 4 + 63) & ~size_t(63);
    if (m_frame.width() != size[0] || m_frame.height() != size[1]) {
        m_pixels.assign(stride * size_t(size[1]), 0);
        m_frame = QImage(m_pixels.data(), size[0], size[1], qsizetype(stride), QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(dpr);
    }
    char format[] = "bgr0";
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, m_pixels.data()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(m_context->get(), params) < 0)
        return;
    update();
    if (why == Render::NewFrame)
        Q_EMIT m_notifier.frameRendered();
}

void SoftwareVideoSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The image is the widget's size in device pixels, picture and bars included: drawn 1:1.
    if (m_frame.isNull()
        || m_frame.size() != QSize(qRound(width() * devicePixelRatioF()), qRound(height() * devicePixelRatioF())))
        painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    // Drawn rectangle by rectangle of what is to be painted. Whatever covers part of the picture
    // (the ad panel) leaves a clip of several rectangles, and under such a clip the toolkit copies
    // the whole image span by span through its thread pool, every frame; under a rectangle it is
    // one plain copy of the part that shows.
    for (const QRect& part : event->region()) {
        painter.setClipRect(part);
        painter.drawImage(QPointF(0, 0), m_frame);
    }
}
