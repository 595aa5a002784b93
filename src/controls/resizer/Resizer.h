#pragma once

#include "controls/propertybag/PropertyBag.h"
#include "controls/propertybag/Status.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// The form resizer: placed on a form, it shows nothing and, at each resize
// of the form, moves and stretches every control of the form in proportion
// to the form's new client size, from the layout it captured at the first
// resize after the form loaded. `ResizeFont` also scales font sizes;
// `KeepRatio` keeps the form's height at its width times the proportion the
// form had when it loaded. A control's "Tag" property (a dynamic property,
// see ParseResizeTag) can exclude single dimensions.
//
// A form's load is its first polish; its resizes are its resize events.
namespace controls::resizer {

class Resizer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool ResizeFont READ ResizeFont WRITE letResizeFont)
    Q_PROPERTY(bool KeepRatio READ KeepRatio WRITE letKeepRatio)

public:
    explicit Resizer(QWidget* parent = nullptr);

    bool ResizeFont() const { return m_resizeFont; }
    void letResizeFont(bool value) { m_resizeFont = value; }
    bool KeepRatio() const { return m_keepRatio; }
    void letKeepRatio(bool value) { m_keepRatio = value; }

    // Captures the form's current layout as the reference.
    void Rebuild();
    // Rescales every captured control to the form's current client size.
    void Refresh();

    Status readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    QWidget* parentForm() const { return m_form; }
    int recordCount() const { return int(m_records.size()); }
    float aspectRatio() const { return m_aspectRatio; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct ControlRecord {
        QPointer<QWidget> control; // a control destroyed since is skipped
        float left = 0;
        float top = 0;
        float width = 0;
        float height = 0;
        float fontSize = 0;
    };

    void bindForm();
    void onFormLoad();
    void onFormResize();
    float twips(int pixels) const;
    int pixels(float twips) const;

    bool m_resizeFont = false;
    bool m_keepRatio = false;
    QList<ControlRecord> m_records;
    float m_refScaleWidth = 0;
    float m_refScaleHeight = 0;
    float m_aspectRatio = 0;
    QPointer<QWidget> m_form;
    bool m_busy = false;
};

} // namespace controls::resizer
