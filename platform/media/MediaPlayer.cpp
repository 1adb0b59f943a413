#include "MediaPlayer.h"

#include "BarIcons.h"
#include "MouseMasks.h"
#include "PlaybackEngineFactory.h"
#include "VideoOutput.h"
#include "VideoSurfaces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kBarHeight = 26;
// The full bar: position and time, the transport row, the status line; as tall as the strip of
// the player that a host shows below its other controls.
constexpr int kFullBarHeight = 64;

// The bar is as dark as the picture above it, so light text and any red or white caption a host
// lays over it read well.
const QColor kBarColour(0x10, 0x11, 0x14);
const QColor kBarText(0xe6, 0xe8, 0xeb);

// The bar's text: 12-pixel Song, whose line is 12 pixels high.
QFont barTextFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    return font;
}

// The status line: one line that ends in "…" where the bar is too narrow for the whole text (a
// long now-playing title), which the tooltip then shows whole.
class StatusLine : public QLabel
{
public:
    explicit StatusLine(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString& text)
    {
        m_full = text;
        setToolTip(text);
        elide();
    }
    QString fullText() const { return m_full; }
    // Room kept free at the right end (the label's margins belong to its frame, which resets them).
    void setRightReserve(int pixels)
    {
        m_rightReserve = qMax(0, pixels);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        const int room = contentsRect().width() - qMax(0, indent()) - m_rightReserve;
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(0, room)));
    }

    QString m_full;
    int m_rightReserve = 0;
};

} // namespace

MediaPlayer::MediaPlayer(const Settings& settings, QWidget* parent, const PlaybackEngineFactory& engines,
                         HostServices* host)
    : QWidget(parent), m_settings(settings)
{
    std::unique_ptr<PlaybackEngine> made = createPlaybackEngine(engines, host);
    auto* output = dynamic_cast<VideoOutput*>(made.get());
    m_session = new PlaybackSession(std::move(made), this);
    m_session->setAutoStart(m_settings.autoStart);
    m_prefetchDwell.setSingleShot(true);
    m_prefetchDwell.setInterval(PrefetchDwellMs);
    m_realEngine = !engines;
    connect(&m_prefetchDwell, &QTimer::timeout, this, [this] {
        expectPlayback();
        m_session->prefetch(m_prefetchUrl);
    });

    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    if (!m_settings.enableContextMenu)
        setContextMenuPolicy(Qt::PreventContextMenu);

    // An engine without pictures still gets a black area, so the control looks and reacts the same.
    m_video = output ? output->createVideoSurface(this) : new QWidget(this);
    m_surface = dynamic_cast<VideoSurface*>(m_video);
    m_video->setMouseTracking(true);
    m_video->installEventFilter(this);
    buildControls();

    PlaybackEngine* e = engine();
    m_muted = m_settings.mute;
    e->setVolume(m_settings.volume);
    e->setMute(m_settings.mute);
    e->setStretchToFit(m_settings.stretchToFit);

    connect(m_session, &PlaybackSession::stageChanged, this, [this](PlaybackStage stage) {
        showPicture(stage);
        showStage();
        Q_EMIT stageChanged(stage);
    });
    connect(m_session, &PlaybackSession::pausedChanged, this, &MediaPlayer::updateControls);
    connect(m_session, &PlaybackSession::streamTitleChanged, this, &MediaPlayer::showStage);
    connect(m_session, &PlaybackSession::firstFrame, this, &MediaPlayer::firstFrame);
    showStage();
}

// The session goes first (it is a child), while the surface it may still draw into exists.
MediaPlayer::~MediaPlayer() { delete m_session; }

void MediaPlayer::buildControls()
{
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("transportBar"));
    m_bar->setAutoFillBackground(true);
    QPalette p = m_bar->palette();
    p.setColor(QPalette::Window, kBarColour);
    p.setColor(QPalette::WindowText, kBarText);
    p.setColor(QPalette::ButtonText, kBarText);
    m_bar->setPalette(p);
    // Every control of the bar shows keyboard focus as an accent ring.
    m_bar->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 1px; }"
                       "QToolButton:hover { background: #2c3038; }"
                       "QToolButton:focus { border: 2px solid #5b95e0; }"
                       "QSlider:focus { border: 1px solid #5b95e0; border-radius: 2px; }"));
    const bool full = m_settings.uiMode == UiMode::Full;
    QBoxLayout* row = new QHBoxLayout;
    row->setSpacing(2);
    if (full) {
        // Position and time on top, the transport row (its right end left free for a caption
        // the host lays over the bar), the whole status line at the bottom.
        auto* rows = new QVBoxLayout(m_bar);
        rows->setContentsMargins(4, 1, 4, 2);
        rows->setSpacing(1);
        auto* top = new QHBoxLayout;
        top->setSpacing(4);
        rows->addLayout(top);
        rows->addLayout(row);
        m_fullTop = top;
        m_fullRows = rows;
    } else {
        row->setContentsMargins(4, 1, 4, 1);
        m_bar->setLayout(row);
    }

    const auto makeButton = [this, row](BarIcon icon, const QString& tip) {
        auto* b = new QToolButton(m_bar);
        b->setIcon(barIcon(icon, kBarText));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(24, 24);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::TabFocus);
        row->addWidget(b);
        return b;
    };
    m_playPause = makeButton(BarIcon::Pause, QStringLiteral("暂停"));
    m_stop = makeButton(BarIcon::Stop, QStringLiteral("停止"));
    m_muteButton = makeButton(BarIcon::Volume, QStringLiteral("静音"));
    m_volume = new QSlider(Qt::Horizontal, m_bar);
    m_volume->setObjectName(QStringLiteral("volume"));
    m_volume->setRange(0, 100);
    m_volume->setValue(m_settings.volume);
    m_volume->setToolTip(QStringLiteral("音量"));
    m_volume->setFixedWidth(full ? 90 : 60);
    m_volume->setFocusPolicy(Qt::TabFocus);
    // A click anywhere on the groove sets the volume there, not a page step towards it.
    m_volume->installEventFilter(this);
    row->addWidget(m_volume);
    if (full) {
        // The full bar adds the play position: a seek bar for recorded files, elapsed time for live.
        m_position = new QSlider(Qt::Horizontal, m_bar);
        m_position->setRange(0, 0);
        m_position->setEnabled(false);
        m_position->setToolTip(QStringLiteral("播放进度"));
        m_position->setFixedHeight(18);
        m_fullTop->addWidget(m_position, 1);
        m_time = new QLabel(m_bar);
        m_time->setObjectName(QStringLiteral("time"));
        m_time->setFont(barTextFont());
        m_time->setPalette(p);
        m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 / 00:00:00")));
        m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_fullTop->addWidget(m_time);
        connect(m_position, &QSlider::sliderReleased, this, [this] { engine()->seek(m_position->value()); });
        connect(engine(), &PlaybackEngine::positionChanged, this, &MediaPlayer::showPosition);
        row->addStretch(1);
        // Rows of 18 and 26 pixels put the status line on the bar's last 15 visible rows.
        m_fullTop->setContentsMargins(0, 0, 0, 0);
        row->setContentsMargins(0, 1, 0, 1);
    }
    m_status = new StatusLine(m_bar);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setPalette(p);
    m_status->setFont(barTextFont());
    if (full) {
        m_status->setFixedHeight(15);
        m_fullRows->addWidget(m_status);
    } else {
        row->addWidget(m_status, 1);
    }

    connect(m_playPause, &QToolButton::clicked, m_session, &PlaybackSession::togglePause);
    connect(m_stop, &QToolButton::clicked, m_session, &PlaybackSession::stop);
    connect(m_muteButton, &QToolButton::clicked, this, &MediaPlayer::toggleMute);
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) {
        engine()->setVolume(v);
        Q_EMIT volumeChanged(v);
    });
}

int MediaPlayer::volume() const { return m_volume->value(); }

void MediaPlayer::setStatusLineRightMargin(int pixels) { static_cast<StatusLine*>(m_status)->setRightReserve(pixels); }

void MediaPlayer::setVolume(int volume) { m_volume->setValue(qBound(0, volume, 100)); }

void MediaPlayer::showStage()
{
    static_cast<StatusLine*>(m_status)->setFullText(statusText());
    // A time belongs to a stream that plays: none once it has ended or failed.
    const PlaybackStage stage = m_session->stage();
    if (m_time && (stage == PlaybackStage::Idle || stage == PlaybackStage::Stopped || stage == PlaybackStage::Failed)) {
        m_time->clear();
        m_position->setRange(0, 0);
        m_position->setEnabled(false);
    }
    updateControls();
}

void MediaPlayer::showPicture(PlaybackStage stage)
{
    // Nothing of a stream may stay on screen once it has stopped or failed, nor under the next
    // one, which may bring no picture at all (a radio station, an audio-only channel). A paused
    // picture and one waiting for its stream to come back stay.
    switch (stage) {
    case PlaybackStage::Idle:
    case PlaybackStage::Connecting:
    case PlaybackStage::Stopped:
    case PlaybackStage::Failed:
        if (m_surface)
            m_surface->clearPicture();
        break;
    case PlaybackStage::Buffering:
    case PlaybackStage::Playing:
    case PlaybackStage::Paused:
    case PlaybackStage::Reconnecting:
        break;
    }
}

void MediaPlayer::updateControls()
{
    const PlaybackStage stage = m_session->stage();
    m_playPause->setEnabled(m_session->active() || (stage == PlaybackStage::Stopped && !URL().isEmpty()));
    const bool showPlay = m_session->paused() || stage == PlaybackStage::Stopped;
    m_playPause->setIcon(barIcon(showPlay ? BarIcon::Play : BarIcon::Pause, kBarText));
    m_playPause->setToolTip(showPlay ? QStringLiteral("播放") : QStringLiteral("暂停"));
    m_stop->setEnabled(m_session->active());
    m_muteButton->setIcon(barIcon(m_muted ? BarIcon::Muted : BarIcon::Volume, kBarText));
}

void MediaPlayer::setMuted(bool muted)
{
    m_muted = muted;
    engine()->setMute(m_muted);
    updateControls();
}

void MediaPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void MediaPlayer::layoutChildren()
{
    const int bar = qMin(m_settings.uiMode == UiMode::Full ? kFullBarHeight : kBarHeight, height());
    m_video->setGeometry(0, 0, width(), height() - bar);
    m_bar->setGeometry(0, height() - bar, width(), bar);
}

void MediaPlayer::showPosition(double seconds, double duration)
{
    const auto clock = [](double s) {
        const int total = qMax(0, int(s));
        return QStringLiteral("%1:%2")
            .arg(total / 60, 2, 10, QLatin1Char('0'))
            .arg(total % 60, 2, 10, QLatin1Char('0'));
    };
    const bool seekable = duration > 0;
    m_time->setText(seekable ? clock(seconds) + QStringLiteral(" / ") + clock(duration) : clock(seconds));
    m_position->setEnabled(seekable);
    if (!m_position->isSliderDown()) {
        m_position->setRange(0, seekable ? int(duration) : 0);
        m_position->setValue(int(seconds));
    }
}

bool MediaPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_volume && event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        QStyleOptionSlider option;
        option.initFrom(m_volume);
        option.orientation = Qt::Horizontal;
        option.minimum = m_volume->minimum();
        option.maximum = m_volume->maximum();
        option.sliderPosition = m_volume->value();
        option.sliderValue = m_volume->value();
        const QStyle* s = m_volume->style();
        const QRect groove = s->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, m_volume);
        const QRect handle = s->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_volume);
        const int x = me->position().toPoint().x();
        if (me->button() == Qt::LeftButton && !handle.contains(me->position().toPoint())) {
            const int span = qMax(1, groove.width() - handle.width());
            m_volume->setValue(QStyle::sliderValueFromPosition(option.minimum, option.maximum,
                                                               x - groove.x() - handle.width() / 2, span));
        }
        // The slider goes on with the press: the handle is under the pointer now, so it drags.
        return false;
    }
    if (watched == m_video) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QPointF p = m_video->mapTo(this, me->position().toPoint());
            Q_EMIT MouseDown(mousemasks::buttonMask(me->button()), mousemasks::shiftMask(me->modifiers()), float(p.x()),
                             float(p.y()));
        } else if (event->type() == QEvent::MouseMove) {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QPointF p = m_video->mapTo(this, me->position().toPoint());
            Q_EMIT MouseMove(mousemasks::buttonMask(me->buttons()), mousemasks::shiftMask(me->modifiers()),
                             float(p.x()), float(p.y()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MediaPlayer::expectPlayback()
{
    if (m_realEngine)
        preparePlaybackEngine();
}

void MediaPlayer::prefetch(const QString& url)
{
    if (url == m_prefetchUrl && (m_prefetchDwell.isActive() || url.isEmpty()))
        return;
    m_prefetchUrl = url;
    if (url.isEmpty()) {
        m_prefetchDwell.stop();
        m_session->prefetch(QString());
        return;
    }
    m_prefetchDwell.start();
}
