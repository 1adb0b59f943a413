/*
 * Owner-drawn button. Redraw paints the body, caption and optional focus rect for one State into
 * an image kept at the screen's pixel ratio, and paintEvent only copies that image. Mouse, key and
 * focus handlers update the flags m_over, m_focus, m_armed, m_mouseHeld and m_spaceHeld, choose a
 * State from them, and raise Click. zSubclass_Proc handles mouse-leave and host-activation
 * messages from ccXPButtonHook, which set m_over and m_active. startHooks, called from
 * InitProperties or ReadProperties, registers those messages; while m_active is false, mouse moves
 * draw nothing and a mouse release raises no Click.
 */
#include "ccXPButton.h"

#include "ColorValue.h"

#include "ccXPButtonColors.h"
#include "ccXPButtonHook.h"
#include "MouseMasks.h"
#include "Units.h"
#include "XPButtonPainter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>

#include <cmath>

namespace {

// The same names serve as PropertyChanged arguments and as bag keys, so they always match.
const QString kCaption = QStringLiteral("Caption");
const QString kEnabled = QStringLiteral("Enabled");
const QString kFont = QStringLiteral("Font");
const QString kForeColor = QStringLiteral("ForeColor");
const QString kFocusRect = QStringLiteral("FocusRect");
// Default used on both read and write; InitProperties chooses its own caption instead.
const QString kDefaultCaption = QStringLiteral("&OK");

// Smallest width and height the control allows itself; resizeEvent grows it back to this.
constexpr float kMinimumTwips = 100.0f;

float twips(qreal pixels) { return units::twipsFromPixels(float(pixels)); }

} // namespace

ccXPButton::ccXPButton(QWidget* parent) : UserControl(parent)
{
    // StrongFocus lets both Tab and a click give focus, which drawing and Space handling depend
    // on.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_hook = new ccXPButtonHook(this);
    m_accessShortcut = new QShortcut(this);
    m_accessShortcut->setContext(Qt::WindowShortcut);
    // Stays off until a caption with an access key registers a key.
    m_accessShortcut->setEnabled(false);
    connect(m_accessShortcut, &QShortcut::activated, this, &ccXPButton::accessKeyPressed);
    // Two controls sharing a key: the key moves the focus between them instead of clicking.
    connect(m_accessShortcut, &QShortcut::activatedAmbiguously, this, [this] { setFocus(Qt::ShortcutFocusReason); });
}

// The hook is stopped before the control is torn down, so no message reaches a dying control.
ccXPButton::~ccXPButton() { m_hook->stopAll(); }

// winId() creates a native window if none exists yet; the handle is narrowed to 32 bits.
qint32 ccXPButton::hWnd() const { return qint32(winId()); }

int ccXPButton::minimumSide() { return units::roundCoordinate(units::pixelsFromTwips(kMinimumTwips)); }

QSize ccXPButton::sizeHint() const { return QSize(75, 23); }

QSize ccXPButton::minimumSizeHint() const { return QSize(minimumSide(), minimumSide()); }

// Returns the lower-cased character after the first single '&'. A doubled "&&" is a literal
// ampersand and is skipped. Example: "Save && &Quit" skips the pair at 5 and finds '&' at 8,
// giving 'q'. A trailing '&' or a caption with no '&' gives a null QChar.
QChar ccXPButton::accessKeyFrom(const QString& caption)
{
    qsizetype pos = 0;
    while (pos + 2 <= caption.size()) {
        const qsizetype amp = caption.indexOf(QLatin1Char('&'), pos);
        if (amp < 0 || amp == caption.size() - 1)
            return {};
        const QChar next = caption.at(amp + 1).toLower();
        if (next != QLatin1Char('&'))
            return next;
        pos = amp + 2;
    }
    return {};
}

void ccXPButton::setCaption(const QString& caption)
{
    m_caption = caption;
    m_accessKey = accessKeyFrom(caption);
    registerAccessKey();
    Redraw(m_state);
    Q_EMIT PropertyChanged(kCaption);
}

void ccXPButton::registerAccessKey()
{
    // A null key clears and disables the shortcut, so the previous caption's Alt+letter no longer
    // clicks.
    if (m_accessKey.isNull()) {
        m_accessShortcut->setKey(QKeySequence());
        m_accessShortcut->setEnabled(false);
        return;
    }
    // Qt names a character key by its upper-case code point.
    const auto key = Qt::Key(m_accessKey.toUpper().unicode());
    m_accessShortcut->setKey(QKeySequence(QKeyCombination(Qt::AltModifier, key)));
    m_accessShortcut->setEnabled(true);
}

void ccXPButton::setEnabled(bool enabled)
{
    m_enabled = enabled;
    UserControl::setEnabled(enabled);
    // Cleared so an enabled change always draws, even if a resize left the lock set.
    m_redrawLock = false;
    // Hovering wins over the default look; otherwise Normal or Disabled is drawn only when the
    // state actually changes.
    if (m_over && enabled)
        Redraw(Hot);
    else if (m_default && enabled)
        Redraw(Focused);
    else
        drawUnless(enabled ? Normal : Disabled);
    Q_EMIT PropertyChanged(kEnabled);
}

void ccXPButton::setFont(const QFont& font)
{
    m_fontChangeSeen = false;
    // A real change delivers FontChange synchronously to changeEvent inside this call, which sets
    // m_fontChangeSeen; the check afterwards makes PropertyChanged fire exactly once either way.
    UserControl::setFont(font);
    if (!m_fontChangeSeen) // an equal font sends no change event; the write still counts
        fontChanged();
}

void ccXPButton::fontChanged()
{
    Redraw(m_state);
    Q_EMIT PropertyChanged(kFont);
}

void ccXPButton::setForeColor(quint32 color)
{
    m_foreColor = color;
    Redraw(m_state);
    Q_EMIT PropertyChanged(kForeColor);
}

void ccXPButton::setFocusRect(bool value)
{
    m_focusRect = value;
    // The focus rect is drawn only while focused, so other states need no redraw.
    if (m_focus)
        Redraw(m_state);
    Q_EMIT PropertyChanged(kFocusRect);
}

QColor ccXPButton::foreQColor() const { return colorvalue::toColor(m_foreColor, palette()); }

void ccXPButton::SnapMouseTo()
{
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // std::nearbyint rounds half-way values to even by default: origin x 100 with width 75 gives
    // 137.5, which becomes 138.
    const int x = int(std::nearbyint(origin.x() + width() / 2.0));
    const int y = int(std::nearbyint(origin.y() + height() / 2.0));
    QCursor::setPos(screen(), x, y);
}

void ccXPButton::Redraw(State state)
{
    if (m_redrawLock)
        return;
    // The state is stored even when nothing can be drawn, so the next draw at a real size uses it.
    m_state = state;
    if (size().isEmpty()) {
        m_image = QImage();
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // The image is rebuilt only when the pixel size or ratio changes; otherwise it is painted over
    // in place.
    if (m_image.size() != size() * dpr || m_image.devicePixelRatio() != dpr) {
        m_image = QImage(size() * dpr, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(dpr);
    }
    xpbutton::paintBody(m_image, state, palette().color(backgroundRole()));
    const QRegion region = xpbutton::windowRegion(size());
    // The region is compared first so an unchanged shape is not set again on every redraw.
    if (mask() != region)
        setMask(region);

    // Drawing the caption may reach back into the control (a font being resolved); nothing may
    // start a second drawing meanwhile.
    m_redrawLock = true;
    const QColor text = m_enabled ? foreQColor() : xpbutton::colorFromBgr(xpbutton::DisabledText);
    xpbutton::paintCaption(m_image, m_caption, font(), text);
    // The focus rect appears only in the three active states, never over Normal or Disabled.
    if (m_focus && m_focusRect && (state == Focused || state == Hot || state == Pressed))
        xpbutton::paintFocusRect(m_image);
    m_redrawLock = false;
    update();
}

void ccXPButton::drawUnless(State state)
{
    // Skips redundant draws. Call sites that must refresh the same state, such as after a focus
    // change, call Redraw directly.
    if (m_state != state)
        Redraw(state);
}

void ccXPButton::paintEvent(QPaintEvent*)
{
    // The image is rebuilt at the new ratio before copying, so it does not draw blurred.
    if (!m_image.isNull() && m_image.devicePixelRatio() != devicePixelRatioF())
        Redraw(m_state); // moved to a screen of another density
    QPainter p(this);
    if (m_image.isNull())
        p.fillRect(rect(), palette().color(backgroundRole()));
    else
        p.drawImage(0, 0, m_image);
}

void ccXPButton::resizeEvent(QResizeEvent* event)
{
    UserControl::resizeEvent(event);
    // resize() below can deliver a nested resize event; this flag keeps it from re-entering the
    // minimum check.
    if (m_inResize)
        return;
    const bool wasLocked = m_redrawLock;
    QSize target = size();
    // While undersized the lock stays set, so nothing is drawn at a size that is about to change
    // or that the enlarging resize did not reach.
    if (twips(height()) < kMinimumTwips) {
        m_redrawLock = true;
        target.setHeight(minimumSide());
    }
    if (twips(width()) < kMinimumTwips) {
        m_redrawLock = true;
        target.setWidth(minimumSide());
    }
    if (target != size()) {
        m_inResize = true;
        resize(target);
        m_inResize = false;
        // An enlarged control draws itself once at its new size rather than staying blank
        // until its next property write.
        m_redrawLock = wasLocked;
    }
    if (!m_redrawLock)
        Redraw(m_state);
}

void ccXPButton::changeEvent(QEvent* event)
{
    UserControl::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_fontChangeSeen = true;
        fontChanged();
    }
}

void ccXPButton::mouseMoveEvent(QMouseEvent* event)
{
    const float x = twips(event->position().x());
    const float y = twips(event->position().y());
    // Both edges are inclusive, and the comparison is done in twips, the units MouseMove reports.
    m_over = x >= 0 && x <= twips(width()) && y >= 0 && y <= twips(height());
    if (m_over)
        m_hook->trackMouseLeave(this);
    if (!m_active || m_spaceHeld)
        return;
    if (m_over)
        drawUnless(m_armed ? Pressed : Hot);
    else
        drawUnless(m_focus ? Focused : Normal);
    Q_EMIT MouseMove(qint16(mousemasks::buttonMask(event->buttons())),
                     qint16(mousemasks::shiftMask(event->modifiers())), x, y);
}

void ccXPButton::mousePressEvent(QMouseEvent* event)
{
    // Recorded for any button; mouseDoubleClickEvent checks it. Only the left button arms.
    m_lastButton = qint16(mousemasks::buttonMask(event->button()));
    if (event->button() != Qt::LeftButton)
        return;
    m_focus = true;
    m_armed = true;
    m_mouseHeld = true;
    drawUnless(Pressed);
}

void ccXPButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_active) {
        if (m_over)
            drawUnless(Hot);
        else if (m_focus)
            Redraw(Focused);
        // Click needs all three: still over the control, focused, and armed by a press here.
        // Clearing the flags afterwards cancels a press released outside.
        if (m_over && m_focus && m_armed) {
            m_armed = false;
            m_mouseHeld = false;
            Q_EMIT Click();
        }
    }
    m_armed = false;
    m_mouseHeld = false;
}

void ccXPButton::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double click is not a press of its own: no new arming, so the
    // release after it raises no second Click.
    if (m_lastButton != 1)
        return;
    Redraw(Pressed);
    Q_EMIT DblClick();
}

void ccXPButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter clicks at once without arming, unlike Space, which clicks on release.
        Q_EMIT Click();
        break;
    case Qt::Key_Space:
        // While the mouse holds a press, Space does not take it over.
        if (!m_mouseHeld) {
            m_spaceHeld = true;
            m_armed = true;
            drawUnless(Pressed);
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        focusNextPrevChild(false);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        focusNextPrevChild(true);
        break;
    default:
        // Unhandled keys go to the base class unaccepted, so they can reach the parent.
        UserControl::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ccXPButton::keyReleaseEvent(QKeyEvent* event)
{
    // X11 repeats a held key as release/press pairs; only the real release ends the press.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        UserControl::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Space is up whatever the mouse does; a press the mouse still holds stays armed.
    m_spaceHeld = false;
    if (m_mouseHeld)
        return;
    if (!m_over)
        Redraw(Focused);
    else
        drawUnless(Hot);
    // Cleared before the emit so a Click handler already sees the button disarmed.
    const bool armed = m_armed;
    m_armed = false;
    if (armed)
        Q_EMIT Click();
}

void ccXPButton::accessKeyPressed()
{
    if (!m_enabled)
        return;
    // An access key pressed while Space is held cancels the Space press without clicking.
    if (m_spaceHeld) {
        m_spaceHeld = false;
        m_armed = false;
        if (!m_over)
            Redraw(Focused);
        else
            drawUnless(Hot);
        return;
    }
    setFocus(Qt::ShortcutFocusReason);
    // Let the focus change show before the handlers run; the window may close on Click.
    QPointer<ccXPButton> self(this);
    QCoreApplication::processEvents();
    if (self)
        Q_EMIT Click();
}

void ccXPButton::focusInEvent(QFocusEvent* event)
{
    UserControl::focusInEvent(event);
    m_focus = true;
    // While hovered, Hot is drawn unless already Hot or Pressed; otherwise Focused is drawn,
    // unless a mouse press already drew Pressed.
    if (m_over) {
        if (m_state != Hot && m_state != Pressed)
            Redraw(Hot);
    } else if (!m_armed) {
        Redraw(Focused);
    }
}

void ccXPButton::focusOutEvent(QFocusEvent* event)
{
    UserControl::focusOutEvent(event);
    m_focus = false;
    // Losing focus cancels any pending Space or mouse click.
    m_armed = false;
    m_spaceHeld = false;
    if (!m_enabled)
        return;
    if (!m_active)
        drawUnless(Normal);
    else if (m_over)
        drawUnless(Hot);
    else if (m_default)
        Redraw(Focused);
    else
        drawUnless(Normal);
}

void ccXPButton::AmbientChanged(const QString& name)
{
    // Refreshed on every ambient change, but a redraw happens only for DisplayAsDefault on an
    // enabled button that is not hovered.
    m_default = Ambient().DisplayAsDefault;
    if (m_enabled && !m_over && name == QLatin1String("DisplayAsDefault")) {
        if (m_default)
            Redraw(Focused);
        else
            drawUnless(Normal);
    }
}

void ccXPButton::zSubclass_Proc(bool bBefore, bool& bHandled, qint32& lReturn, qint32& lng_hWnd, qint32& uMsg,
                                qint32& wParam, qint32& lParam)
{
    Q_UNUSED(bBefore);
    Q_UNUSED(bHandled);
    Q_UNUSED(lReturn);
    Q_UNUSED(lng_hWnd);
    Q_UNUSED(lParam);
    switch (uMsg) {
    case xpbutton::msg::MouseLeave:
        mouseLeft();
        break;
    case xpbutton::msg::Activate:
    case xpbutton::msg::NcActivate:
        // Only uMsg and wParam are read; a non-zero wParam means the host became active.
        if (wParam != 0)
            hostActivated();
        else
            hostDeactivated();
        break;
    default:
        break;
    }
}

void ccXPButton::mouseLeft()
{
    m_over = false;
    // A held Space keeps its Pressed look until release, and a disabled button stays as drawn.
    if (m_spaceHeld || m_state == Disabled)
        return;
    if (m_focus || m_default) {
        // A press dragged out shows Focused while still armed and Normal otherwise. Focused is
        // drawn only if the host is active.
        if (m_state == Pressed)
            Redraw(m_armed ? Focused : Normal);
        else if (m_state != Focused && m_active)
            Redraw(Focused);
    } else {
        drawUnless(Normal);
    }
}

void ccXPButton::hostActivated()
{
    m_active = true;
    if (m_enabled) {
        if (!m_over) {
            // An active host without hovering shows Focused only for a focused or default button;
            // others keep their look.
            if (m_focus || m_default)
                Redraw(Focused);
        } else {
            drawUnless(Hot);
        }
    }
    Q_EMIT FormActivate(1);
}

void ccXPButton::hostDeactivated()
{
    m_active = false;
    // Deactivation drops every pending press, so no Click can follow from it.
    m_armed = false;
    m_mouseHeld = false;
    m_spaceHeld = false;
    if (m_enabled)
        drawUnless(Normal);
    Q_EMIT FormActivate(0);
}

QWidget* ccXPButton::hostWindow() const
{
    // The nearest QMdiSubWindow or top-level ancestor is returned. The fallback to this is reached
    // only when the control has no parent.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w) || w->isWindow())
            return w;
    }
    return const_cast<ccXPButton*>(this);
}

void ccXPButton::startHooks()
{
    // Runs once, although both InitProperties and ReadProperties call it.
    if (m_hooked)
        return;
    m_hooked = true;
    m_hook->start(this);
    m_hook->addMessage(this, xpbutton::msg::MouseLeave);
    QWidget* host = hostWindow();
    m_hook->start(host);
    const bool subWindow = qobject_cast<QMdiSubWindow*>(host) != nullptr;
    // A QMdiSubWindow host is watched for NcActivate, a top-level host for Activate.
    m_hook->addMessage(host, subWindow ? xpbutton::msg::NcActivate : xpbutton::msg::Activate);
    // A control created inside a window that is already active would otherwise wait for the
    // next activation before it answered the mouse.
    if (subWindow ? bool(host->windowState() & Qt::WindowActive) : host->isActiveWindow())
        m_active = true;
}

void ccXPButton::InitProperties()
{
    // The '|' delimiters make each test match whole captions: "|&OK|" does not match "&OKAY".
    // Example: siblings "&OK" and "&Cancel" give "|&OK|&Cancel|", so this button becomes "&Apply".
    QString captions = QStringLiteral("|");
    for (const ccXPButton* other : hostWindow()->findChildren<ccXPButton*>()) {
        if (other != this)
            captions += other->Caption() + QLatin1Char('|');
    }
    QString caption;
    if (!captions.contains(QStringLiteral("|&OK|")))
        caption = QStringLiteral("&OK");
    else if (!captions.contains(QStringLiteral("|&Cancel|")))
        caption = QStringLiteral("&Cancel");
    else if (!captions.contains(QStringLiteral("|&Apply|")))
        caption = QStringLiteral("&Apply");
    else
        caption = objectName().isEmpty() ? QStringLiteral("ccXPButton") : objectName();
    setCaption(caption);
    setForeColor(0);
    setEnabled(true);
    setFocusRect(true);
    startHooks();
}

void ccXPButton::ReadProperties(const PropertyBag& bag)
{
    setCaption(bag.ReadProperty(kCaption, kDefaultCaption).toString());
    setForeColor(bag.ReadProperty(kForeColor, 0u).toUInt());
    const QVariant savedFont = bag.ReadProperty(kFont);
    // A missing font passes the current font back, so setFont still emits its PropertyChanged.
    setFont(savedFont.isValid() ? savedFont.value<QFont>() : font());
    setFocusRect(bag.ReadProperty(kFocusRect, true).toBool());
    // Enabled is applied last, so its choice of state draws with the caption, colour and font
    // already loaded.
    setEnabled(bag.ReadProperty(kEnabled, true).toBool());
    startHooks();
    // Cleared so the final state is drawn even if a resize left the lock set.
    m_redrawLock = false;
    Redraw(m_state);
}

void ccXPButton::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(kCaption, m_caption, kDefaultCaption);
    // Writes m_enabled, the value setEnabled last received.
    bag.WriteProperty(kEnabled, m_enabled, true);
    bag.WriteProperty(kForeColor, m_foreColor, 0u);
    bag.WriteProperty(kFont, font()); // no default: the font is always stored
    bag.WriteProperty(kFocusRect, m_focusRect, true);
}
