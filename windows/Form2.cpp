#include "Form2.h"

#include "BrowserControl.h"
#include "HostServices.h"
#include "LinkLabel.h"
#include "LumivoBuildValues.h"
#include "MenuBuilder.h"
#include "Placement.h"
#include "Services.h"
#include "WebLinks.h"
#include "WindowMove.h"

#include <QCursor>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

using placement::place;
using placement::Unit;

namespace {

const QColor kTeal(0, 192, 192);
const QColor kRed(255, 0, 0);

LinkLabel* makeLabel(QWidget* parent, const QString& text, const char* family, qreal points, bool bold,
                     const QColor& colour)
{
    auto* label = new LinkLabel(text, parent);
    QFont font(QString::fromUtf8(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

QString Form2::qqChatUrl()
{
    return QStringLiteral("tencent://message/?uin=") + QString::fromUtf8(buildvalues::SupportQq);
}

Form2::Form2(QWidget* parent) : Form(parent)
{
    setWindowTitle(QStringLiteral("关于我们"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setMouseTracking(true);
    setClientSize(QSize(287, 242));
    setFixedBorder(false, false);
    setWindowFlag(Qt::WindowStaysOnTopHint); // the fixed border rewrote the flags

    // Bottom of the stacking order first.
    Label1 = place(makeLabel(this, QStringLiteral("   QQ ") + QString::fromUtf8(buildvalues::SupportQq), "仿宋_GB2312",
                             21.75, true, kTeal),
                   "Label1", {1080, 360, 2295, 855}, Unit::Twips);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setToolTip(QStringLiteral("点击Q我"));
    Label3 =
        place(makeLabel(this, QStringLiteral("       官方主页") + weblinks::homePage(), "仿宋_GB2312", 18, true, kRed),
              "Label3", {240, 2280, 4335, 735}, Unit::Twips);
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setToolTip(QStringLiteral("单击此处"));
    Label2 = place(makeLabel(this, QStringLiteral("       邮箱") + QString::fromUtf8(buildvalues::SupportEmail),
                             "仿宋_GB2312", 18, true, kTeal),
                   "Label2", {720, 1560, 3615, 975}, Unit::Twips);
    Label4 = place(makeLabel(this, QStringLiteral("网页版:") + QUrl(weblinks::productSite()).host(), "宋体", 14.25,
                             false, QColor(0, 255, 0)),
                   "Label4", {480, 3240, 0, 0}, Unit::Twips);
    Label4->adjustSize();
    // Never seen: it only hands the chat address to the desktop.
    WebBrowser1 = place(new BrowserControl(services(), this), "WebBrowser1", {9600, 1320, 915, 675}, Unit::Twips);
    fitTexts();

    connect(Label1, &LinkLabel::MouseMove, this, &Form2::Label1_MouseMove);
    connect(Label3, &LinkLabel::MouseMove, this, &Form2::Label3_MouseMove);
    connect(Label1, &LinkLabel::Click, this, &Form2::Label1_Click);
    const QList<menus::ActionRow> links{
        {QStringLiteral("Label3"),
         menus::Verb::Handler,
         {},
         [this] {
             openLink(services().host, weblinks::homePage());
             unloadMe();
         }},
        {QStringLiteral("Label4"), menus::Verb::Link, weblinks::productSite()},
    };
    menus::install(this, {}, links);
}

void Form2::fitTexts()
{
    // The lines wrap inside their boxes between words, an address never inside itself: the
    // window widens until the longest address reads whole on its line. A box keeps its design
    // top unless the text above it reaches further down, is as tall as its text, and ends inside
    // the window; should the column then run off the bottom, it moves up as a whole as far as the
    // top margin allows.
    const int margin = 4;
    const int side = 16; // the room a widened window leaves right of its longest line
    const QList<LinkLabel*> column{Label1, Label2, Label3, Label4};
    int wide = width();
    for (LinkLabel* label : column) {
        label->setWrapWords(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        wide = qMax(wide, label->x() + label->widestWord() + side);
    }
    if (wide > width())
        setFixedSize(wide, height());
    int below = 0;
    for (LinkLabel* label : column) {
        // As wide as the window allows, so that a line breaks only where it must.
        const int width = wide - margin - label->x();
        label->resize(width, label->height());
        const int top = qMax(label->y(), below);
        label->setGeometry(label->x(), top, width, label->textBounds().height());
        below = label->geometry().bottom() + 1;
    }
    const int overflow = below - (height() - margin);
    if (overflow > 0) {
        const int up = qMin(overflow, Label1->y() - margin);
        for (LinkLabel* label : column)
            label->move(label->x(), label->y() - up);
        // Addresses longer than the design allowed for: the window grows to hold them whole.
        if (overflow > up)
            setFixedSize(width(), height() + overflow - up);
    }
}

void Form2::Form_Load()
{
    // Topmost is a window flag here (set at construction); the window opens with its outer
    // top-left corner at the pointer, wherever that is on the screen.
    move(QCursor::pos());
}

void Form2::Form_MouseDown(Qt::MouseButton, const QPointF& globalPos) { beginWindowMove(this, globalPos); }

void Form2::Form_DblClick() { unloadMe(); }

void Form2::Form_MouseMove()
{
    setTextColour(Label3, kTeal);
    setTextColour(Label1, kTeal);
    unsetCursor();
}

void Form2::Label1_MouseMove()
{
    setTextColour(Label1, kRed);
    unsetCursor();
}

void Form2::Label3_MouseMove()
{
    setTextColour(Label3, kRed);
    unsetCursor();
}

void Form2::Label1_Click()
{
    WebBrowser1->Navigate(qqChatUrl());
    unloadMe();
}

void Form2::mousePressEvent(QMouseEvent* event) { Form_MouseDown(event->button(), event->globalPosition()); }
void Form2::mouseDoubleClickEvent(QMouseEvent*) { Form_DblClick(); }
void Form2::mouseMoveEvent(QMouseEvent*) { Form_MouseMove(); }

void Form2::paintEvent(QPaintEvent*)
{
    // The background picture: a night-blue field dark enough that the red, teal and green texts
    // all read at 4.5:1 or better anywhere on it, with a faint rule under the QQ line.
    QPainter p(this);
    QLinearGradient field(0, 0, 0, height());
    field.setColorAt(0, QColor(0x0b, 0x11, 0x1e));
    field.setColorAt(1, QColor(0x02, 0x03, 0x08));
    p.fillRect(rect(), field);
    p.setPen(QColor(0x5b, 0x95, 0xe0, 60));
    p.drawLine(16, Label1->geometry().bottom() + 2, width() - 16, Label1->geometry().bottom() + 2);
}
