#pragma once

#include <QToolButton>

// One thumb: a picture-style button that reports every mouse press with its
// index, and carries the full path of its picture file as its tag.
namespace controls::thumbnail {

class ThumbButton : public QToolButton {
    Q_OBJECT
public:
    ThumbButton(int index, QWidget* parent);

    int index() const { return m_index; }
    const QString& tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

signals:
    void pressed(int index, Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_index;
    QString m_tag;
};

} // namespace controls::thumbnail
