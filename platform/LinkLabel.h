#pragma once

#include <QLabel>

// A label that acts when clicked: press and release on the label with the left button.
class LinkLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool wrapWords READ wrapWords WRITE setWrapWords)
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

    // Wraps the text inside the label's rectangle between words, never inside one: an address
    // (a run of characters other than spaces and CJK) reads whole on its line. A word wider than
    // the label runs past its edge, so the owner makes the label at least `widestWord()` wide.
    // Off by default: one line, as a plain label.
    void setWrapWords(bool wrap);
    bool wrapWords() const { return m_wrapWords; }
    // The rectangle the text takes when drawn, in the label's coordinates.
    QRect textBounds() const;
    // The width of the widest piece of the text that wrapping never breaks.
    int widestWord() const;

Q_SIGNALS:
    void Click();
    // Any button pressed on the label.
    void MouseDown(Qt::MouseButton button);
    // The pointer moved over the label (with or without a button down).
    void MouseMove();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    bool m_wrapWords = false;
};
