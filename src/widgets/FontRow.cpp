/*
 * A group box holding two read-only boxes for a font's family and size and a button that only
 * emits changeRequested. The row filters events of its size box and reports a mouse release there
 * as sizeClicked. The static helpers build a font from a settings record's values and open the
 * font dialog from the shown family and size; the row applies no font itself.
 */
#include "widgets/FontRow.h"

#include "platform/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PlainLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace widgets {

FontRow::FontRow(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent)
    , m_name(new QLineEdit(this))
    , m_size(new QLineEdit(this))
    , m_change(new QPushButton(QStringLiteral("Change font"), this))
{
    // Read-outs only: typing into them changes nothing.
    for (QLineEdit* box : {m_name, m_size}) {
        box->setReadOnly(true);
        box->setProperty("velmoraColored", false);
    }
    m_size->setAlignment(Qt::AlignCenter);
    m_size->setMaximumWidth(60);
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_name, 1);
    row->addWidget(new platform::PlainLabel(QStringLiteral("Size"), this));
    row->addWidget(m_size);
    row->addWidget(m_change);
    connect(m_change, &QPushButton::clicked, this, &FontRow::changeRequested);
    m_size->installEventFilter(this);
}

bool FontRow::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on to the base filter rather than consumed here.
    if (watched == m_size && event->type() == QEvent::MouseButtonRelease)
        emit sizeClicked();
    return QGroupBox::eventFilter(watched, event);
}

QString FontRow::sizeText(double points)
{
    // 'g' with 6 significant digits drops trailing zeros: 12.25 gives "12.25" and 10.123456 gives
    // "10.1235".
    return QString::number(points, 'g', 6);
}

void FontRow::showFont(const QFont& font)
{
    m_name->setText(font.family());
    m_size->setText(sizeText(font.pointSizeF()));
}

QString FontRow::shownName() const
{
    return m_name->text();
}

QString FontRow::shownSize() const
{
    return m_size->text();
}

QFont FontRow::storedFont(QFont base, const QVariant& name, const QVariant& size, const QVariant& bold,
                          const QVariant& underline)
{
    base.setFamily(name.toString());
    // A size that is missing, not a number, zero or negative leaves the base's size.
    if (const double points = size.toDouble(); points > 0)
        base.setPointSizeF(points);
    base.setBold(platform::Database::isYes(bold));
    base.setUnderline(platform::Database::isYes(underline));
    // Italic is cleared even when the base has it.
    base.setItalic(false);
    return base;
}

std::optional<QFont> FontRow::askFont(platform::Dialogs* dialogs, QWidget* parent, QFont dialogState,
                                      const QFont& shown)
{
    if (!dialogs)
        return std::nullopt;
    // Only family and size come from the shown font; bold, underline and the rest keep the
    // dialog's last state.
    dialogState.setFamily(shown.family());
    dialogState.setPointSizeF(shown.pointSizeF());
    return dialogs->chooseFont(parent, dialogState);
}

} // namespace widgets
