#pragma once

#include <QLabel>

// A label that acts when clicked: press and release on the label with the left button.
class LinkLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool wrapAnywhere READ wrapAnywhere WRITE setWrapAnywhere)
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

    // Wraps the text inside the label's rectangle, between words where it can and anywhere
    // inside a word (an address) where it must. Off by default: one line, as a plain label.
    void setWrapAnywhere(bool wrap);
    bool wrapAnywhere() const { return m_wrapAnywhere; }
    // The rectangle the text takes when drawn, in the label's coordinates.
    QRect textBounds() const;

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
    bool m_wrapAnywhere = false;
};
