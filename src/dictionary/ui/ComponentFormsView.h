#pragma once

#include <QWidget>

// The third picture of the "Radicals" tab: the 78 forms radicals take inside
// characters, 6 to a row, each with its radical's number beneath. It only shows.
namespace dictionary {

class ComponentFormsView : public QWidget {
    Q_OBJECT
public:
    explicit ComponentFormsView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dictionary
