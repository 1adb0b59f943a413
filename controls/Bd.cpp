/*
 * Builds the skin piece declared in Bd.h: a BdImage child stretched over the control and a QLabel
 * caption centred on it, both created in the constructor with mouse tracking on and this control
 * as their event filter. eventFilter tags each mouse event from the two children with its element
 * and hands it to mouseAction. mouseAction converts the position to twips and raises the mouse
 * signals, using m_pressed to pair a press with its release. The bare surface's own handlers do
 * the same, unless the event came from a host control placed inside. Caption and font changes go
 * through fitLabel, which resizes the label and has layoutElements recentre it.
 */
#include "Bd.h"

#include "ColorValue.h"

#include "BdImage.h"
#include "MouseMasks.h"
#include "Placement.h"
#include "Units.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

const QString kPicture = QStringLiteral("Picture");
const QString kCaption = QStringLiteral("Caption");
const QString kToolTipText = QStringLiteral("ToolTipText");
const QString kFont = QStringLiteral("Font");
const QString kForeColor = QStringLiteral("ForeColor");
const QString kDefaultCaption = QStringLiteral("Label1");

const QColor kLabelBack(224, 224, 224);

// Every conversion below ends here on a value of the wrong kind; the message names the key, the
// stored type and the kind expected.
[[noreturn]] void wrongType(const QString& key, const QVariant& value, const char* expected)
{
    throw PropertyTypeError(QStringLiteral("Bd: saved \"%1\" holds a %2 where %3 belongs")
                                .arg(key, QString::fromLatin1(value.metaType().name()), QLatin1String(expected))
                                .toStdString());
}

QPixmap pictureFrom(const QString& key, const QVariant& value)
{
    // A missing value gives a null pixmap rather than an error. Only a pixmap or an image is
    // accepted, and an image is converted.
    if (!value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QPixmap:
        return value.value<QPixmap>();
    case QMetaType::QImage:
        return QPixmap::fromImage(value.value<QImage>());
    default:
        wrongType(key, value, "a picture");
    }
}

QString textFrom(const QString& key, const QVariant& value)
{
    // Numbers and characters are turned into their text; any other kind, a font or a list for
    // example, throws.
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        wrongType(key, value, "text");
    }
}

QFont fontFrom(const QString& key, const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QFont)
        wrongType(key, value, "a font");
    return value.value<QFont>();
}

quint32 colourValueFrom(const QString& key, const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Whole numbers keep their low 32 bits, so 0x80000012 read back as a LongLong is still the
        // same system colour.
        return quint32(value.toLongLong());
    case QMetaType::QString: {
        // A number written as text still names a colour; "0x" and "&H" prefixes included.
        QString text = value.toString().trimmed();
        if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
            text = QStringLiteral("0x") + text.mid(2);
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok, 0);
        if (ok)
            return quint32(number);
        break;
    }
    default:
        break;
    }
    wrongType(key, value, "a colour value");
}

float twips(qreal pixels) { return units::twipsFromPixels(float(pixels)); }

} // namespace

Bd::Bd(QWidget* parent) : UserControl(parent)
{
    // paintEvent fills every exposed rectangle itself, so the widget need not be erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking on the control and on both children lets MouseMove fire while no button is held.
    setMouseTracking(true);

    m_image = new BdImage(this);
    m_image->setObjectName(QStringLiteral("Im"));
    m_image->setMouseTracking(true);
    // Filtered so that eventFilter turns the picture's mouse events into the control's own.
    m_image->installEventFilter(this);

    m_label = new QLabel(kDefaultCaption, this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMargin(0);
    m_label->setAutoFillBackground(true);
    m_label->setMouseTracking(true);
    m_label->installEventFilter(this);
    // Colours and sizes the default caption before any property is read.
    applyForeColor();
    fitLabel();
}

QColor Bd::backColor() { return QColor(64, 64, 64); }

QString Bd::Caption() const { return m_label->text(); }

void Bd::setCaption(const QString& caption)
{
    m_label->setText(caption);
    // The label's size follows its text, so it is refitted and recentred.
    fitLabel();
    Q_EMIT PropertyChanged(kCaption);
}

QString Bd::ToolTipText() const { return m_label->toolTip(); }

void Bd::setToolTipText(const QString& text)
{
    m_label->setToolTip(text);
    m_image->setToolTip(text);
    Q_EMIT PropertyChanged(kToolTipText);
}

QFont Bd::Font() const { return m_label->font(); }

void Bd::setFont(const QFont& font)
{
    m_label->setFont(font);
    fitLabel();
    Q_EMIT PropertyChanged(kFont);
}

void Bd::setForeColor(quint32 color)
{
    m_foreColor = color;
    applyForeColor();
    Q_EMIT PropertyChanged(kForeColor);
}

void Bd::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    m_image->setPicture(picture);
    Q_EMIT PropertyChanged(kPicture);
}

void Bd::applyForeColor()
{
    QPalette p = m_label->palette();
    p.setColor(QPalette::Window, kLabelBack);
    // The control's palette is passed so that a system colour can be resolved from it. The grey
    // back shows because the label fills its own background.
    p.setColor(QPalette::WindowText, colorvalue::toColor(m_foreColor, palette()));
    m_label->setPalette(p);
}

// The caption label sizes itself to its text, one line high, so an empty caption leaves the
// picture uncovered; it is centred again whenever its size changes.
void Bd::fitLabel()
{
    const QString text = m_label->text();
    const QFontMetrics metrics(m_label->font());
    m_label->resize(text.isEmpty() ? 0 : metrics.horizontalAdvance(text), metrics.height());
    layoutElements();
}

void Bd::layoutElements()
{
    using placement::Unit;
    // In twips, single precision, unrounded; the platform rounds each value as it applies it.
    const float width = twips(this->width());
    const float height = twips(this->height());
    placement::setTop(m_image, 0, Unit::Twips);
    placement::setLeft(m_image, 0, Unit::Twips);
    placement::setWidth(m_image, width, Unit::Twips);
    placement::setHeight(m_image, height, Unit::Twips);
    // Centring in twips: a control 1500 twips wide with a caption 600 wide puts the caption's left
    // at 750 - 300 = 450.
    placement::setLeft(m_label, width / 2 - placement::width(m_label, Unit::Twips) / 2, Unit::Twips);
    placement::setTop(m_label, height / 2 - placement::height(m_label, Unit::Twips) / 2, Unit::Twips);
}

void Bd::resizeEvent(QResizeEvent* event)
{
    UserControl::resizeEvent(event);
    layoutElements();
}

void Bd::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Only the colour behind the elements is painted here; the BdImage child draws the picture on
    // top.
    p.fillRect(event->rect(), backColor());
}

void Bd::changeEvent(QEvent* event)
{
    UserControl::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && (m_foreColor & 0x80000000u))
        applyForeColor(); // a system colour follows the desktop
}

void Bd::placeChild(QWidget* child, float left, float top, float width, float height)
{
    // Tested before setParent, which leaves the child invisible; a child that was never explicitly
    // hidden is shown again below.
    const bool hiddenOnPurpose = child->testAttribute(Qt::WA_WState_ExplicitShowHide) && child->isHidden();
    child->setParent(this);
    placement::setRect(child, left, top, width, height, placement::Unit::Twips);
    // Raised above the picture and the caption, which were created first.
    child->raise();
    if (!hiddenOnPurpose)
        child->show();
}

void Bd::InitProperties() { setPicture(QPixmap()); }

void Bd::ReadProperties(const PropertyBag& bag)
{
    // Defaults to what the picture element shows now, so a bag without a picture leaves the
    // element unchanged; setPicture also emits PropertyChanged.
    setPicture(pictureFrom(kPicture, bag.ReadProperty(kPicture, m_image->picture())));
    // Unlike the picture, the caption, tooltip, font and colour are set without their setters, so
    // no PropertyChanged is emitted for them.
    m_label->setText(textFrom(kCaption, bag.ReadProperty(kCaption, kDefaultCaption)));
    fitLabel();
    m_label->setToolTip(textFrom(kToolTipText, bag.ReadProperty(kToolTipText, QString())));
    // Refitted again after the font, since the label's size depends on both caption and font.
    m_label->setFont(fontFrom(kFont, bag.ReadProperty(kFont, Ambient().Font)));
    fitLabel();
    m_foreColor = colourValueFrom(kForeColor, bag.ReadProperty(kForeColor, DefaultForeColor));
    applyForeColor();
    // Read a second time into the stored picture alone: without a saved picture the element keeps
    // showing what it showed, while the property reads empty.
    m_picture = pictureFrom(kPicture, bag.ReadProperty(kPicture));
}

void Bd::WriteProperties(PropertyBag& bag) const
{
    // A picture is stored only when there is one: no picture is the default.
    if (!m_picture.isNull())
        bag.WriteProperty(kPicture, m_picture);
    bag.WriteProperty(kCaption, m_label->text(), kDefaultCaption);
    bag.WriteProperty(kToolTipText, m_label->toolTip(), QString());
    bag.WriteProperty(kFont, m_label->font(), Ambient().Font);
    bag.WriteProperty(kForeColor, m_foreColor, DefaultForeColor);
    if (!m_picture.isNull())
        bag.WriteProperty(kPicture, m_picture);
}

bool Bd::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse events from the picture or the caption are consumed here, so neither child handles
    // them and they never reach this control's own mouse handlers. All other events go on to
    // UserControl.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (watched == m_image) {
            mouseAction(Element::Picture, m_image, static_cast<QMouseEvent*>(event));
            return true;
        }
        if (watched == m_label) {
            mouseAction(Element::Caption, m_label, static_cast<QMouseEvent*>(event));
            return true;
        }
        break;
    default:
        break;
    }
    return UserControl::eventFilter(watched, event);
}

// An action on a host control inside arrives here when that control leaves it unhandled; it is
// the host control's, not the surface's.
bool Bd::fromHostChild(const QMouseEvent* event) const
{
    // Any child under the point other than the two elements belongs to a host control.
    const QWidget* child = childAt(event->position().toPoint());
    return child && child != m_image && child != m_label;
}

void Bd::mousePressEvent(QMouseEvent* event)
{
    if (fromHostChild(event)) {
        // Ignored, so the event goes on to this control's parent instead of raising the surface's
        // events.
        event->ignore();
        return;
    }
    mouseAction(Element::Surface, this, event);
}

void Bd::mouseReleaseEvent(QMouseEvent* event)
{
    if (fromHostChild(event)) {
        event->ignore();
        return;
    }
    mouseAction(Element::Surface, this, event);
}

void Bd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (fromHostChild(event)) {
        event->ignore();
        return;
    }
    mouseAction(Element::Surface, this, event);
}

void Bd::mouseMoveEvent(QMouseEvent* event)
{
    if (fromHostChild(event)) {
        event->ignore();
        return;
    }
    mouseAction(Element::Surface, this, event);
}

void Bd::mouseAction(Element element, QWidget* receiver, QMouseEvent* event)
{
    // Accepted so that it does not travel further. X and Y are in the receiver's own coordinates,
    // since the event was addressed to it.
    event->accept();
    const auto shift = qint16(mousemasks::shiftMask(event->modifiers()));
    const float x = twips(event->position().x());
    const float y = twips(event->position().y());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Remembered for the release, because Click needs press and release on the same element.
        m_pressed = element;
        Q_EMIT MouseDown(qint16(mousemasks::buttonMask(event->button())), shift, x, y);
        break;
    case QEvent::MouseButtonDblClick:
        // The second press of a double click: no MouseDown of its own, and the release after it
        // is no Click.
        m_pressed = Element::None;
        // On the caption a double click raises nothing.
        if (element != Element::Caption)
            Q_EMIT DblClick();
        break;
    case QEvent::MouseButtonRelease: {
        // The surface never clicks, and a release dragged outside the receiver's rectangle is no
        // Click either.
        const bool click = m_pressed == element && element != Element::Surface
                           && receiver->rect().contains(event->position().toPoint());
        m_pressed = Element::None;
        // A host may close its window from MouseUp.
        const QPointer<Bd> self(this);
        Q_EMIT MouseUp(qint16(mousemasks::buttonMask(event->button())), shift, x, y);
        // Click is skipped when a MouseUp handler destroyed the control.
        if (click && self)
            Q_EMIT Click();
        break;
    }
    case QEvent::MouseMove:
        // Reports the buttons held rather than the button that changed, since a move changes none.
        Q_EMIT MouseMove(qint16(mousemasks::buttonMask(event->buttons())), shift, x, y);
        break;
    default:
        break;
    }
}
