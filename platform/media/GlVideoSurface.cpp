/*
 * Shows the engine's video inside a Qt OpenGL widget through mpv's render API. The render context
 * can only be made in initializeGL, once the widget's GL context exists; GL functions are resolved
 * through the current Qt context. Its update callback asks mpv whether a new frame exists and
 * schedules a repaint. paintGL then either clears to black or has mpv draw into the widget's
 * framebuffer. Each frameSwapped is reported back to mpv, and the destructor frees the render
 * context with the GL context current.
 */
#include "GlVideoSurface.h"

#include "MpvRenderContext.h"

#include <mpv/render_gl.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {
// The first argument is the unused user context; with no current GL context the lookup yields
// null.
void* procAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}
} // namespace

GlVideoSurface::GlVideoSurface(std::shared_ptr<MpvCore> core, QWidget* parent)
    : QOpenGLWidget(parent), m_core(std::move(core))
{
    setMouseTracking(true);
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        if (m_context && *m_context)
            mpv_render_context_report_swap(m_context->get());
    });
}

GlVideoSurface::~GlVideoSurface()
{
    if (!m_context)
        return;
    // The context's GL resources go with the widget's GL context current.
    makeCurrent();
    m_context.reset();
    doneCurrent();
}

void GlVideoSurface::initializeGL()
{
    mpv_opengl_init_params init{procAddress, nullptr};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    m_context = std::make_unique<MpvRenderContext>(m_core, params, [this] {
        if (!m_context || !*m_context)
            return;
        // The update may run queued work of the renderer, which wants its GL context.
        makeCurrent();
        // Only a new-frame flag lifts the black screen; a repaint is scheduled whatever the update
        // reports.
        if (mpv_render_context_update(m_context->get()) & MPV_RENDER_UPDATE_FRAME)
            m_cleared = false; // a picture of the current stream: draw it
        doneCurrent();
        update();
    });
}

void GlVideoSurface::clearPicture()
{
    // The picture stays black until the next update reports a new frame.
    m_cleared = true;
    update();
}

void GlVideoSurface::paintGL()
{
    if (!m_context || !*m_context || m_cleared) {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // The size is in device pixels: a 640×360 widget at ratio 1.5 gives a 960×540 target.
    mpv_opengl_fbo fbo{int(defaultFramebufferObject()), qRound(width() * dpr), qRound(height() * dpr), 0};
    int flipY = 1;
    int block = 0; // never wait on the GUI thread for a frame's display time
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // A negative result is an error; frameRendered is emitted only after a successful render.
    if (mpv_render_context_render(m_context->get(), params) >= 0)
        Q_EMIT m_notifier.frameRendered();
}
